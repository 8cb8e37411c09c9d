"""Makes the read-only assets again.

    .venv/bin/python tools/assets/generate.py [cards images avatars sounds locales]

With no names it makes them all. Images need the fonts of the set-up step (make fonts) and Pillow;
sounds need numpy and oggenc (Debian vorbis-tools).
"""
import sys

import avatars
import cards
import images
import sounds
import translation_map

GROUPS = {"cards": cards, "images": images, "avatars": avatars, "sounds": sounds, "locales": translation_map}


def main(names):
    unknown = [name for name in names if name not in GROUPS]
    if unknown:
        print(f"unknown asset groups: {', '.join(unknown)}; choose from {', '.join(GROUPS)}", file=sys.stderr)
        return 2
    for name in names or GROUPS:
        written = GROUPS[name].generate()
        print(f"{name}: {len(written)} files, {sum(p.stat().st_size for p in written)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
