"""Pulls the Simplified Chinese faces out of the Debian Noto CJK collections into QuorvCode/fonts.

Run by `make run` and `make test`; a face already extracted from the same collection is left alone.
"""
import os
import sys
import tempfile
from pathlib import Path

from fontTools.ttLib import TTCollection

COLLECTION_DIR = Path("/usr/share/fonts/opentype/noto")
FONT_DIR = Path(__file__).resolve().parents[2] / "QuorvCode" / "fonts"

# output file -> (collection file, PostScript name of the face inside it)
FACES = {
    "NotoSansSC-Regular.ttf": ("NotoSansCJK-Regular.ttc", "NotoSansCJKsc-Regular"),
    "NotoSansSC-Bold.ttf": ("NotoSansCJK-Bold.ttc", "NotoSansCJKsc-Bold"),
}


def is_current(target: Path, source: Path) -> bool:
    return target.is_file() and target.stat().st_mtime >= source.stat().st_mtime


def extract(source: Path, postscript_name: str, target: Path) -> None:
    collection = TTCollection(str(source), lazy=True)
    for face in collection.fonts:
        if face["name"].getDebugName(6) == postscript_name:
            break
    else:
        raise SystemExit(f"{source} holds no face named {postscript_name}")
    handle, temporary = tempfile.mkstemp(dir=target.parent, prefix=target.name, suffix=".part")
    os.close(handle)
    try:
        face.save(temporary)
        os.chmod(temporary, 0o644)
        os.replace(temporary, target)
    except BaseException:
        os.unlink(temporary)
        raise


def main(font_dir: Path = FONT_DIR) -> int:
    font_dir.mkdir(parents=True, exist_ok=True)
    for file_name, (collection_name, postscript_name) in FACES.items():
        source = COLLECTION_DIR / collection_name
        target = font_dir / file_name
        if not source.is_file():
            print(f"missing {source}: install the Debian package fonts-noto-cjk", file=sys.stderr)
            return 1
        if is_current(target, source):
            continue
        print(f"extracting {file_name} from {source}")
        extract(source, postscript_name, target)
    return 0


if __name__ == "__main__":
    sys.exit(main())
