from pathlib import Path, PurePosixPath

import pytest

NORMALIZE_CASES = [
    # web addresses: only text takes this branch, untouched
    ("http://host//a b ", "http://host//a b "),
    ("https:\\\\x", "https:\\\\x"),
    (b"http://host//x", "http:/host/x"),
    (Path("http/x"), "http/x"),
    # relative names: forward slashes, single, no surrounding blanks
    (" images\\cards//\\a.png \n", "images/cards/a.png"),
    ("QuorvCode/images/a.png", "QuorvCode/images/a.png"),
    ("sound/x", "sound/x"),
    ("1:/x", "1:/x"),
    # absolute with the package folder: what follows its first occurrence
    ("/opt/app/QuorvCode/images/a.png", "images/a.png"),
    ("/opt/QuorvCode/x/QuorvCode/y", "x/QuorvCode/y"),
    ("/tmp/.mount_Qx12ab/usr/lib/ostrelle/QuorvCode/sound/a.wav", "sound/a.wav"),
    ("C:\\Games\\QuorvCode\\images\\a.png", "images/a.png"),
    ("/opt/app/QuorvCode", ""),
    ("/opt/app/QuorvCode/", ""),
    (PurePosixPath("/srv/QuorvCode/fonts/f.ttf"), "fonts/f.ttf"),
    ("/srv/quorvcode/fonts/f.ttf", "srv/quorvcode/fonts/f.ttf"),
    # absolute without it: POSIX paths lose the leading slash, drive paths keep the drive
    ("/usr/share/a.png", "usr/share/a.png"),
    ("//usr//share", "usr/share"),
    ("C:\\Games\\a.png", "C:/Games/a.png"),
    ("z:/a", "z:/a"),
    # bytes never fail to decode
    (b"\xff\xfe/img", "\udcff\udcfe/img"),
    (bytearray(b"a\\\\b"), "a/b"),
]


@pytest.mark.parametrize("argument, expected", NORMALIZE_CASES)
def test_normalize(resfinder, argument, expected):
    assert resfinder._normalize(argument) == expected
    assert resfinder._normalize(rel_or_abs=argument) == expected


@pytest.mark.parametrize("argument, expected", [
    (Path("/a/b"), "/a/b"),
    (" \t a\\b \u3000", "a/b"),
    ("a///b\\\\c", "a/b/c"),
    (b"caf\xc3\xa9\x80", "caf\u00e9\udc80"),
    ("http://x//y", "http:/x/y"),
])
def test_to_posix_str(resfinder, argument, expected):
    text = resfinder._to_posix_str(argument)
    assert text == expected
    if isinstance(argument, bytes):
        assert text.encode("utf-8", "surrogateescape") == argument


@pytest.mark.parametrize("argument", [5, None, ["a"], 1.5])
def test_other_kinds_are_a_type_error(resfinder, argument):
    with pytest.raises(TypeError):
        resfinder._to_posix_str(argument)
    with pytest.raises(TypeError):
        resfinder._normalize(argument)


def test_module_constants(resfinder):
    assert resfinder.PACKAGE_NAME == "QuorvCode"
    assert resfinder._SUBDIRS == ["QuorvCode", "fonts", "images", "cards", "avatars", "bgmusic", "sound",
                                  "locales", "data", "logs"]
    assert resfinder.MOUNT_RE.pattern == r"^/tmp/\.mount_[^/]+"
    assert resfinder.MOUNT_RE.match("/tmp/.mount_abc/x").group() == "/tmp/.mount_abc"
    assert not resfinder.MOUNT_RE.match("/tmp/x.mount_abc")
    assert resfinder.WIN_DRIVE_RE.pattern == r"^[A-Za-z]:[\\/]"
    assert resfinder.MOUNT_RE.flags == resfinder.WIN_DRIVE_RE.flags == 32  # re.UNICODE only: no flags given
