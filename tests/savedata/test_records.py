import ctypes
import json
import os
import resource
import signal
import stat
import threading
from collections import OrderedDict
from contextlib import contextmanager
from pathlib import Path

import pytest

from support.threads import run_in_threads


def names_in(folder):
    return sorted(os.listdir(folder))


RECORD = {
    "zeta": 1,
    "alpha": "caf\u00e9 \u4e2d\u6587 \U0001F0A1",
    3: 2.5,
    1.5: None,
    True: False,
    None: [],
    "card": ("7", "\u2665"),
    "nested": {"b": [1, {"c": "\u00ff"}], "a": -0.0},
    "nan": float("nan"),
    "inf": [float("inf"), float("-inf")],
    "quote": "\"\\/\n\t",
}
RECORD_BYTES = (
    b'{"zeta": 1, "alpha": "caf\\u00e9 \\u4e2d\\u6587 \\ud83c\\udca1", "3": 2.5, "1.5": null, "true": false, '
    b'"null": [], "card": ["7", "\\u2665"], "nested": {"b": [1, {"c": "\\u00ff"}], "a": -0.0}, '
    b'"nan": NaN, "inf": [Infinity, -Infinity], "quote": "\\"\\\\/\\n\\t"}'
)


def test_saved_bytes_are_one_ascii_line_in_record_order(data_dir, savedata):
    target = data_dir / "record.dat"
    savedata.save_json(RECORD, target)
    assert target.read_bytes() == RECORD_BYTES
    assert RECORD_BYTES == json.dumps(RECORD).encode()


def test_saved_record_loads_back_with_text_keys_and_lists(data_dir, savedata):
    target = data_dir / "record.dat"
    savedata.save_json(RECORD, target)
    loaded = savedata.load_json(target)
    assert list(loaded) == ["zeta", "alpha", "3", "1.5", "true", "null", "card", "nested", "nan", "inf", "quote"]
    assert loaded["alpha"] == RECORD["alpha"]
    assert loaded["card"] == ["7", "\u2665"]
    assert loaded["nan"] != loaded["nan"]
    assert loaded["inf"] == [float("inf"), float("-inf")]


@pytest.mark.parametrize("content, expected", [
    (b"[1, 2]", [1, 2]),
    (b"7", 7),
    (b'"text"', "text"),
    (b"null", None),
    (b'{"k": "\xc3\xa9"}', {"k": "\u00e9"}),
])
def test_load_returns_any_json_value(data_dir, savedata, content, expected):
    (data_dir / "value.dat").write_bytes(content)
    assert savedata.load_json(data_dir / "value.dat", "default") == expected


@pytest.mark.parametrize("content", [None, b"", b"\xff\xfe{}", b'{"a": 1', b"\xef\xbb\xbf{}", b"[1] [2]", "folder"])
def test_every_failed_load_returns_the_very_default(data_dir, savedata, content):
    target = data_dir / "broken.dat"
    if content == "folder":
        target.mkdir()
    elif content is not None:
        target.write_bytes(content)
    default = {"fresh": []}
    assert savedata.load_json(target, default) is default
    assert savedata.load_json(target) is None
    assert savedata.load_game_state(default) is default
    assert savedata.load_install_meta(default) is default


@pytest.mark.parametrize("kind", ["fifo", "endless", "oversized"])
def test_a_saved_round_that_is_no_regular_file_of_a_sane_size_loads_as_the_default_at_once(data_dir, savedata, kind):
    target = data_dir / "game_state_save.dat"
    if kind == "fifo":
        os.mkfifo(target)  # would wait for a writer
    elif kind == "endless":
        target.symlink_to("/dev/zero")  # would be read until memory runs out
    else:
        target.write_bytes(b'{"pad": "' + b"x" * (5 * 1024 * 1024) + b'"}')
    default = {"fresh": []}
    assert savedata.load_game_state(default) is default


def test_load_json_of_a_path_that_is_no_path_returns_the_default(savedata):
    default = object()
    assert savedata.load_json(None, default) is default


def test_saved_file_is_owner_only_even_when_it_existed_with_wider_mode(data_dir, savedata):
    target = savedata.meta_data_path()
    target.write_text("{}")
    target.chmod(0o644)
    old_umask = os.umask(0)
    try:
        savedata.save_install_meta({"install_id": "abc"})
        savedata.save_game_state({"round": 1})
    finally:
        os.umask(old_umask)
    assert stat.S_IMODE(target.stat().st_mode) == 0o600
    assert stat.S_IMODE(savedata.game_state_path().stat().st_mode) == 0o600
    assert names_in(data_dir) == ["game_state_save.dat", "install_meta.dat"]


class DerivedDict(dict):
    pass


@pytest.mark.parametrize("data", [
    None, [1, 2], OrderedDict(a=1), DerivedDict(a=1),
    {"path": Path("/x")}, {"set": {1}}, {"bytes": b"x"}, {("pair",): 1}, {"deep": [{"x": object()}]},
])
def test_unencodable_records_fail_before_anything_is_written(data_dir, savedata, data):
    target = data_dir / "kept.dat"
    target.write_bytes(b'{"old": true}')
    with pytest.raises(TypeError):
        savedata.save_json(data, target)
    assert target.read_bytes() == b'{"old": true}'
    assert names_in(data_dir) == ["kept.dat"]


@pytest.mark.parametrize("data", ["text", bytearray(b"x"), memoryview(b"x"), None])
def test_atomic_write_takes_only_bytes(data_dir, savedata, data):
    with pytest.raises(TypeError):
        savedata._atomic_write_bytes(data_dir / "f", data)
    assert names_in(data_dir) == []


def test_atomic_write_creates_a_removed_directory_again(data_dir, savedata):
    data_dir.rmdir()
    savedata._atomic_write_bytes(str(data_dir / "f"), b"\x00\xff")
    assert (data_dir / "f").read_bytes() == b"\x00\xff"


@contextmanager
def file_size_limit(size):
    """write() beyond `size` bytes fails with EFBIG, also for root: a full disk in miniature."""
    soft, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
    old_handler = signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (size, hard))
    try:
        yield
    finally:
        resource.setrlimit(resource.RLIMIT_FSIZE, (soft, hard))
        signal.signal(signal.SIGXFSZ, old_handler)


class _CapabilityHeader(ctypes.Structure):
    _fields_ = [("version", ctypes.c_uint32), ("pid", ctypes.c_int)]


class _CapabilitySets(ctypes.Structure):
    _fields_ = [("effective", ctypes.c_uint32), ("permitted", ctypes.c_uint32), ("inheritable", ctypes.c_uint32)]


_CAPABILITY_VERSION_3 = 0x20080522
_CAP_DAC_OVERRIDE, _CAP_DAC_READ_SEARCH = 1, 2


@contextmanager
def file_permissions_enforced():
    """Folder and file modes bind this thread, also as root: its capabilities to override them
    are left out of its effective set for the block (capabilities are per thread)."""
    libc = ctypes.CDLL(None, use_errno=True)
    header = _CapabilityHeader(_CAPABILITY_VERSION_3, 0)
    sets = (_CapabilitySets * 2)()
    if libc.capget(ctypes.byref(header), sets) != 0:
        raise OSError(ctypes.get_errno(), "capget")
    saved = sets[0].effective
    sets[0].effective &= ~((1 << _CAP_DAC_OVERRIDE) | (1 << _CAP_DAC_READ_SEARCH))
    if libc.capset(ctypes.byref(header), sets) != 0:
        raise OSError(ctypes.get_errno(), "capset")
    try:
        yield
    finally:
        sets[0].effective = saved
        if libc.capset(ctypes.byref(header), sets) != 0:
            raise OSError(ctypes.get_errno(), "capset")


def test_failed_write_keeps_the_previous_file_and_leaves_no_temporary(data_dir, savedata):
    savedata.save_game_state({"round": 1})
    before = savedata.game_state_path().read_bytes()
    with file_size_limit(len(before)):
        with pytest.raises(OSError) as raised:
            savedata.save_game_state({"round": 2, "padding": "x" * 100})
    assert raised.value.errno == 27  # EFBIG
    assert savedata.game_state_path().read_bytes() == before
    assert savedata.load_game_state() == {"round": 1}
    assert names_in(data_dir) == ["game_state_save.dat"]


def test_failed_rename_leaves_no_temporary(data_dir, savedata):
    target = data_dir / "taken"
    target.mkdir()
    (target / "inside").write_text("kept")
    with pytest.raises(IsADirectoryError) as raised:
        savedata.save_json({"a": 1}, target)
    assert raised.value.filename2 == str(target)
    assert names_in(data_dir) == ["taken"]
    assert (target / "inside").read_text() == "kept"


def test_parent_that_is_a_file_fails_and_touches_nothing(data_dir, savedata):
    blocker = data_dir / "blocker"
    blocker.write_text("file")
    with pytest.raises(FileExistsError):
        savedata.save_json({"a": 1}, blocker / "x.dat")
    with pytest.raises(NotADirectoryError):
        savedata.save_json({"a": 1}, blocker / "sub" / "x.dat")
    assert names_in(data_dir) == ["blocker"]
    assert blocker.read_text() == "file"


def test_concurrent_saves_and_loads_never_see_a_mix(data_dir, savedata):
    records = [{"writer": n, "payload": str(n) * (1000 * (n + 1))} for n in range(3)]
    savedata.save_game_state(records[0])
    seen = []
    stop = threading.Event()

    def write(record):
        for _ in range(60):
            savedata.save_game_state(record)

    def read():
        while not stop.is_set():
            seen.append(savedata.load_game_state("torn"))

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    try:
        run_in_threads(lambda n: write(records[n]), len(records))
    finally:
        stop.set()
        reader.join(60)
    assert not reader.is_alive()
    assert seen and all(value in records for value in seen)
    assert names_in(data_dir) == ["game_state_save.dat"]


# -- the settings record ------------------------------------------------------------------

def test_params_store_the_music_file_as_text_and_load_it_as_a_path(data_dir, savedata):
    params = {"first_run": False, "music_file": Path("/music") / "theme.mp3", "language": "CHN"}
    savedata.save_params(params)
    assert params["music_file"] == "/music/theme.mp3"
    assert savedata.params_path().read_bytes() == (
        b'{"first_run": false, "music_file": "/music/theme.mp3", "language": "CHN"}')
    loaded = savedata.load_params()
    assert loaded == {"first_run": False, "music_file": Path("/music/theme.mp3"), "language": "CHN"}


def test_params_without_music_file_are_refused_unchanged(data_dir, savedata):
    params = {"language": "ENG"}
    with pytest.raises(KeyError):
        savedata.save_params(params)
    assert params == {"language": "ENG"}
    assert names_in(data_dir) == []


def test_load_params_converts_the_default_in_place(data_dir, savedata):
    default = {"music_file": "bgmusic/a.mp3"}
    assert savedata.load_params(default) is default
    assert default["music_file"] == Path("bgmusic/a.mp3")
    with pytest.raises(TypeError):
        savedata.load_params()


@pytest.mark.parametrize("content, error", [
    (b'{"music_file": null}', TypeError),
    (b'{"music_file": 3}', TypeError),
    (b'{"language": "ENG"}', KeyError),
    (b'["music_file"]', TypeError),
    (b"{broken", TypeError),
])
def test_unusable_settings_file_is_a_clear_error_and_stays_untouched(data_dir, savedata, content, error):
    savedata.params_path().write_bytes(content)
    with pytest.raises(error):
        savedata.load_params()
    assert savedata.params_path().read_bytes() == content


@pytest.mark.parametrize("save, load, file_name", [
    ("save_install_meta", "load_install_meta", "install_meta.dat"),
    ("save_game_state", "load_game_state", "game_state_save.dat"),
])
def test_record_pairs_round_trip_through_their_file(data_dir, savedata, save, load, file_name):
    default = {}
    assert getattr(savedata, load)(default) is default
    getattr(savedata, save)({"id": "\u00e9", "hands": [[("A", "\u2660")]]})
    assert (data_dir / file_name).read_bytes() == b'{"id": "\\u00e9", "hands": [[["A", "\\u2660"]]]}'
    assert getattr(savedata, load)() == {"id": "\u00e9", "hands": [[["A", "\u2660"]]]}


def test_failed_settings_save_still_leaves_the_music_file_as_text(data_dir, savedata, monkeypatch):
    blocker = data_dir / "blocker"
    blocker.write_text("")
    monkeypatch.setattr(savedata, "_SAVEDIR", blocker / "dir")
    params = {"music_file": Path("/m/a.mp3")}
    with pytest.raises(NotADirectoryError):
        savedata.save_params(params)
    assert params == {"music_file": "/m/a.mp3"}


def test_read_only_folder_refuses_the_save_and_keeps_the_file(data_dir, savedata):
    savedata.save_install_meta({"install_id": "old"})
    data_dir.chmod(0o500)
    try:
        with file_permissions_enforced(), pytest.raises(PermissionError):
            savedata.save_install_meta({"install_id": "new"})
    finally:
        data_dir.chmod(0o700)
    assert savedata.load_install_meta() == {"install_id": "old"}
    assert names_in(data_dir) == ["install_meta.dat"]
