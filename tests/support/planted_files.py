"""What a test puts in the place of a file the game keeps: content that is none of the game's,
or something that is no regular file at all."""
import os

# Content that can never be what the game wrote.
UNUSABLE_CONTENT = ["empty", "random bytes", "json text", "too short a key", "200 MB", "link to another file"]


def plant(path, kind, elsewhere):
    """Puts `kind` at `path` (whatever was there goes): one of UNUSABLE_CONTENT, or what is no
    file with content ("folder", "fifo", "link to nothing", "device"). A link to another file
    points at `elsewhere`, which it fills."""
    if os.path.lexists(path):
        path.rmdir() if path.is_dir() and not path.is_symlink() else path.unlink()
    if kind == "empty":
        path.write_bytes(b"")
    elif kind == "random bytes":
        path.write_bytes(os.urandom(4096))
    elif kind == "json text":
        path.write_text('{"key": "Zm9v", "note": "not a key"}\n')
    elif kind == "note with a pad":
        # 43 letters of the base64 alphabet, then "=": the lenient decoding reads 32 bytes there.
        path.write_text("This is not a key, only a note that I wrote myself for la= and more text after it\n")
    elif kind == "too short a key":
        path.write_bytes(b"Zm9vYmFyZm9vYmFyZm9vYmFyZm9vYmFyZm9vYmFy")
    elif kind == "200 MB":
        with open(path, "wb") as big:
            big.truncate(200 * 1024 * 1024)  # sparse: costs no disk
    elif kind == "link to another file":
        elsewhere.write_text("someone else's\n")
        path.symlink_to(elsewhere)
    elif kind == "folder":
        path.mkdir()
        (path / "kept.txt").write_text("mine")
    elif kind == "fifo":
        os.mkfifo(path)
    elif kind == "link to nothing":
        path.symlink_to(path.parent / "not-mounted" / path.name)
    elif kind == "device":
        path.symlink_to("/dev/zero")
    else:
        raise ValueError(kind)


def still_in_place(path, kind, elsewhere):
    """True when what plant() put at `path` is there as it was put (a link's target included)."""
    if kind == "folder":
        return path.is_dir() and (path / "kept.txt").read_text() == "mine"
    if kind == "fifo":
        return path.is_fifo() and not path.is_symlink()
    if kind == "link to another file":
        return path.is_symlink() and elsewhere.read_text() == "someone else's\n"
    return path.is_symlink()
