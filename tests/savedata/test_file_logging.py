import inspect
import logging
import logging.handlers
import os
import pathlib
import re
import socket
import stat
import subprocess
import sys

import pytest
from kivy import logger as kivy_logger

LINE = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \| (\w+) \| ([\w.]+) \| (\S+):(\d+) \| (.*)$")
MAX_BYTES = 1000000


@pytest.fixture
def logging_state():
    """Takes off whatever handlers a test attached, and restores the root level."""
    root = logging.getLogger()
    loggers = [root, kivy_logger.Logger]
    saved = [(lg, list(lg.handlers), lg.level) for lg in loggers]
    yield
    for lg, handlers, level in saved:
        for handler in lg.handlers:
            if handler not in handlers:
                lg.removeHandler(handler)
                handler.close()
        lg.setLevel(level)


def added_handlers(logger, before):
    return [h for h in logger.handlers if h not in before]


def lines_of(path):
    return path.read_text(encoding="utf-8").splitlines()


def test_kivy_2_3_refuses_a_file_path_so_the_rotating_file_takes_the_log(data_dir, savedata, logging_state):
    root = logging.getLogger()
    root_before, kivy_before = list(root.handlers), list(kivy_logger.Logger.handlers)
    savedata.setup_file_logging()
    call_line = inspect.currentframe().f_lineno - 1

    assert added_handlers(kivy_logger.Logger, kivy_before) == []
    [handler] = added_handlers(root, root_before)
    assert isinstance(handler, logging.handlers.RotatingFileHandler)
    assert (handler.maxBytes, handler.backupCount, handler.encoding) == (MAX_BYTES, 1, "utf-8")
    assert handler.baseFilename == str(data_dir / "logfile.log")
    assert handler.level == logging.NOTSET
    assert root.level == logging.INFO

    [line] = lines_of(data_dir / "logfile.log")
    assert LINE.match(line).groups() == (
        "INFO", "root", "test_file_logging.py", str(call_line), f"logging initialized -> {data_dir / 'logfile.log'}")


def test_quorvan_records_reach_the_fallback_file_from_info_up(data_dir, savedata, logging_state):
    savedata.setup_file_logging()
    log = logging.getLogger("quorvan")
    log.debug("hidden %s", 1)
    log.info("Current trick winner: %s \u2665", 2)
    log.warning("careful")
    log.error("broken")
    logging.getLogger("kivy").info("Window: ready")
    found = [LINE.match(line).group(1, 2, 5) for line in lines_of(data_dir / "logfile.log")[1:]]
    assert found == [
        ("INFO", "quorvan", "Current trick winner: 2 \u2665"),
        ("WARNING", "quorvan", "careful"),
        ("ERROR", "quorvan", "broken"),
        ("INFO", "kivy", "Window: ready"),
    ]


def test_a_text_utf8_cannot_hold_is_written_escaped_not_lost(data_dir, savedata, logging_state):
    savedata.setup_file_logging()
    root = logging.getLogger()
    # pytest's own capture would hand the text on to a test report, which cannot hold it either.
    captures = [h for h in root.handlers if type(h).__module__ == "_pytest.logging"]
    for handler in captures:
        root.removeHandler(handler)
    try:
        # A path of undecodable bytes reads with a lone surrogate.
        logging.getLogger("quorvan").info("Loading params from file: %s", os.fsdecode(b"/home/b\xe9a/params.dat"))
        logging.getLogger("quorvan").info("next")
    finally:
        for handler in captures:
            root.addHandler(handler)
    found = [LINE.match(line).group(5) for line in lines_of(data_dir / "logfile.log")[1:]]
    assert found == ["Loading params from file: /home/b\\udce9a/params.dat", "next"]


FORGED = "x\n1999-01-01 00:00:00 | ERROR | quorvan | seat.py:1 | forged\x1b[31m\u2028"
ESCAPED = "x\\n1999-01-01 00:00:00 | ERROR | quorvan | seat.py:1 | forged\\x1b[31m\\u2028"


def log_with_trace(logger, message, *args):
    try:
        raise ValueError(FORGED)
    except ValueError:
        logger.exception(message, *args)


@pytest.mark.parametrize("name, log, message", [
    ("quorvan", lambda lg: lg.warning("Avatar %s", FORGED), "Avatar " + ESCAPED),
    ("kivy", lambda lg: lg.warning("Image: Unable to load <%s>" % FORGED), "Image: Unable to load <" + ESCAPED + ">"),
    ("PIL", lambda lg: lg.warning("cannot identify " + FORGED), "cannot identify " + ESCAPED),
    ("quorvan", lambda lg: log_with_trace(lg, "Failed: %s", "a"), "Failed: a"),
    ("kivy", lambda lg: log_with_trace(lg, "Loader: Failed to load image <%s>" % FORGED),
     "Loader: Failed to load image <" + ESCAPED + ">"),
], ids=["game's argument", "toolkit's message", "another library's message", "game's traceback",
        "toolkit's traceback"])
def test_no_record_of_any_logger_starts_a_line_in_the_log(data_dir, savedata, logging_state, name, log, message):
    savedata.setup_file_logging()
    log(logging.getLogger(name))
    lines = lines_of(data_dir / "logfile.log")[1:]
    assert LINE.match(lines[0]).group(2, 5) == (name, message)
    assert [line for line in lines if line.startswith("1999")] == []
    if len(lines) > 1:  # the traceback: its frames on lines of their own, the error's text escaped
        assert lines[1] == "Traceback (most recent call last):" and lines[2].startswith("  File ")
        assert lines[-1] == "ValueError: " + ESCAPED


class PathAcceptingFileHandler(logging.FileHandler):
    """A toolkit file handler that takes a path, a mode and an encoding."""


def test_a_kivy_handler_that_takes_the_path_is_used_first(data_dir, savedata, logging_state, monkeypatch):
    monkeypatch.setattr(kivy_logger, "FileHandler", PathAcceptingFileHandler)
    root = logging.getLogger()
    root_before, kivy_before = list(root.handlers), list(kivy_logger.Logger.handlers)
    root_level = root.level
    savedata.setup_file_logging()
    [handler] = added_handlers(kivy_logger.Logger, kivy_before)
    assert isinstance(handler, PathAcceptingFileHandler)
    assert (handler.baseFilename, handler.mode, handler.encoding) == (str(data_dir / "logfile.log"), "a", "utf-8")
    assert added_handlers(root, root_before) == []
    assert root.level == root_level
    assert lines_of(data_dir / "logfile.log") == [f"logging initialized -> {data_dir / 'logfile.log'}"]


def test_a_kivy_failure_after_attaching_keeps_both_handlers(data_dir, savedata, logging_state, monkeypatch):
    monkeypatch.setattr(kivy_logger, "FileHandler", PathAcceptingFileHandler)

    def failing_info(*args, **kwargs):
        raise RuntimeError("logging failed")
    monkeypatch.setattr(kivy_logger.Logger, "info", failing_info)
    root = logging.getLogger()
    root_before, kivy_before = list(root.handlers), list(kivy_logger.Logger.handlers)
    savedata.setup_file_logging()
    assert len(added_handlers(kivy_logger.Logger, kivy_before)) == 1
    [fallback] = added_handlers(root, root_before)
    assert isinstance(fallback, logging.handlers.RotatingFileHandler)


def test_directory_that_cannot_be_created_fails_before_any_handler(savedata, user_home, logging_state):
    (user_home / ".local").write_text("in the way")
    root = logging.getLogger()
    root_before, kivy_before = list(root.handlers), list(kivy_logger.Logger.handlers)
    with pytest.raises(NotADirectoryError):
        savedata.setup_file_logging()
    assert root.handlers == root_before
    assert kivy_logger.Logger.handlers == kivy_before


def make_device(path):
    try:
        os.mknod(path, stat.S_IFCHR | 0o600, os.makedev(1, 3))  # what /dev/null is
    except PermissionError:
        pytest.skip("device nodes cannot be made here")


def make_socket(path):
    listener = socket.socket(socket.AF_UNIX)
    here = os.getcwd()
    os.chdir(path.parent)  # a socket's path is limited to about a hundred bytes
    try:
        listener.bind(path.name)
    finally:
        os.chdir(here)
        listener.close()


@pytest.mark.parametrize("make", [os.mkfifo, os.mkdir, make_device, make_socket],
                         ids=["fifo", "folder", "device", "socket"])
def test_something_else_than_a_file_in_place_of_the_log_gets_no_handler(data_dir, savedata, logging_state, caplog,
                                                                        make):
    log_file = data_dir / "logfile.log"
    make(log_file)  # a FIFO would hold a writer that opened it until a reader came
    root = logging.getLogger()
    root_before, kivy_before = list(root.handlers), list(kivy_logger.Logger.handlers)
    with caplog.at_level(logging.WARNING, logger="quorvan"):
        savedata.setup_file_logging()
    assert root.handlers == root_before and kivy_logger.Logger.handlers == kivy_before
    assert caplog.messages == [f"{log_file} is not a regular file: this run keeps no log file."]
    assert not stat.S_ISREG(log_file.lstat().st_mode)


def test_a_log_that_cannot_be_opened_gets_no_handler(data_dir, savedata, logging_state, caplog):
    log_file = data_dir / "logfile.log"
    log_file.write_text("the last run\n")
    if subprocess.run(["chattr", "+i", str(log_file)], capture_output=True).returncode != 0:
        pytest.skip("no immutable files here")
    root = logging.getLogger()
    root_before, kivy_before = list(root.handlers), list(kivy_logger.Logger.handlers)
    try:
        with caplog.at_level(logging.WARNING, logger="quorvan"):
            savedata.setup_file_logging()
    finally:
        subprocess.run(["chattr", "-i", str(log_file)], check=True)
    assert root.handlers == root_before and kivy_logger.Logger.handlers == kivy_before
    assert caplog.messages == [f"{log_file} cannot be opened ([Errno 1] Operation not permitted: '{log_file}'): "
                               "this run keeps no log file."]
    assert log_file.read_text() == "the last run\n"


@pytest.mark.parametrize("target", ["a file elsewhere", "nothing", "a device", "a fifo"])
def test_a_link_in_place_of_the_log_gives_way_to_a_file_of_its_own(data_dir, savedata, logging_state, tmp_path,
                                                                    target):
    elsewhere = tmp_path / "elsewhere"
    if target == "a file elsewhere":
        elsewhere.write_text("someone else's\n")
    elif target == "a fifo":
        os.mkfifo(elsewhere)
    else:
        elsewhere = pathlib.Path("/dev/null") if target == "a device" else elsewhere
    log_file = data_dir / "logfile.log"
    log_file.symlink_to(elsewhere)
    savedata.setup_file_logging()
    log_quorvan("after the start")
    assert not log_file.is_symlink()
    assert [LINE.match(line).group(5) for line in lines_of(log_file)] == [
        f"logging initialized -> {log_file}", "after the start"]
    if target == "a file elsewhere":
        assert elsewhere.read_text() == "someone else's\n"
    elif target == "nothing":
        assert not elsewhere.exists()


def test_rotation_never_writes_through_a_link(data_dir, savedata, logging_state, tmp_path):
    """Links planted while the game runs: at the backup's name, and at the log's name the moment
    the rotation has moved the log away. The rotation moves the links, not what they point at,
    and begins a file of its own."""
    log_file, backup = data_dir / "logfile.log", data_dir / "logfile.log.1"
    before = list(logging.getLogger().handlers)
    savedata.setup_file_logging()
    [handler] = added_handlers(logging.getLogger(), before)
    victims = [tmp_path / "victim", tmp_path / "other victim"]
    for victim in victims:
        victim.write_text("keep me\n")
    backup.symlink_to(victims[1])

    def move_then_plant(source, dest):
        os.rename(source, dest)
        os.symlink(victims[0], source)

    handler.rotator = move_then_plant
    log_quorvan("x" * MAX_BYTES)  # over the size: the file is rotated before this line
    log_quorvan("next")
    assert [victim.read_text() for victim in victims] == ["keep me\n", "keep me\n"]
    assert not log_file.is_symlink() and not backup.is_symlink()
    assert [LINE.match(line).group(5) for line in lines_of(log_file)] == ["next"]


@pytest.fixture
def file_handler(savedata, logging_state, monkeypatch):
    """file_handler(): the log file's handler, with stderr taken over as Kivy takes it (each line
    written to it logged as a warning, which the root logger hands back to the handler). Called
    in the test itself: pytest gives stderr back to its capture between setup and test."""
    def attach():
        before = list(logging.getLogger().handlers)
        savedata.setup_file_logging()
        [handler] = added_handlers(logging.getLogger(), before)
        monkeypatch.setattr(sys, "stderr", kivy_logger.ProcessingStream("stderr", kivy_logger.Logger.warning))
        return handler
    return attach


def assert_only_the_lost_lines_are_missing(data_dir):
    """The log ends with "written again", and holds neither a line "lost" nor a report of one."""
    found = [LINE.match(line).group(5) for line in lines_of(data_dir / "logfile.log")]
    assert found[-1] == "written again"
    assert not [line for line in found if "lost" in line or "Logging error" in line]


def test_a_full_disk_loses_log_lines_and_nothing_else(data_dir, file_handler):
    """A log that cannot be written: the lines are lost and the caller goes on, and the log
    carries on once it can be written again."""
    handler = file_handler()

    def full_disk():
        return open("/dev/full", "a", encoding="utf-8")  # every write fails with ENOSPC

    handler.acquire()
    handler.stream.close()
    handler.stream, handler._open = full_disk(), full_disk
    handler.release()
    for number in range(20):
        log_quorvan(f"lost {number}")
    logging.getLogger("kivy").warning("stderr: lost too")
    del handler._open  # space again: the next record opens the file afresh
    log_quorvan("written again")
    assert_only_the_lost_lines_are_missing(data_dir)


def test_a_stream_found_closed_loses_its_line_and_the_next_opens_the_log_afresh(data_dir, file_handler):
    file_handler().stream.close()  # as a closing somewhere else leaves it
    log_quorvan("lost")
    log_quorvan("written again")
    assert_only_the_lost_lines_are_missing(data_dir)


def log_quorvan(message):
    logging.getLogger("quorvan").info(message)


@pytest.mark.parametrize("gap, rotates", [(1, False), (0, True)])
def test_rotation_when_the_next_line_reaches_one_million_bytes(data_dir, savedata, logging_state, gap, rotates):
    log_file = data_dir / "logfile.log"
    backup = data_dir / "logfile.log.1"
    backup.write_text("an older backup\n")
    savedata.setup_file_logging()
    log_quorvan("p")
    line_size = log_file.stat().st_size - len(lines_of(log_file)[0]) - 1  # a one-letter line
    # Pad so that the next one-letter line ends `gap` bytes short of the limit.
    padding = MAX_BYTES - gap - line_size - log_file.stat().st_size - (line_size - 1)
    log_quorvan("x" * padding)
    size_before = log_file.stat().st_size
    assert size_before + line_size == MAX_BYTES - gap
    log_quorvan("y")
    if rotates:
        assert backup.stat().st_size == size_before
        assert [LINE.match(line).group(5) for line in lines_of(log_file)] == ["y"]
    else:
        assert log_file.stat().st_size == MAX_BYTES - gap
        assert backup.read_text() == "an older backup\n"


def test_a_backup_that_cannot_be_made_begins_the_log_anew_and_keeps_logging(data_dir, savedata, logging_state):
    """A folder at the backup's name: each rotation empties the log in place instead, says why,
    and the records after it are kept; the folder stays as it is."""
    log_file, backup = data_dir / "logfile.log", data_dir / "logfile.log.1"
    backup.mkdir()
    (backup / "kept").write_text("someone else's\n")
    savedata.setup_file_logging()
    half = "x" * (MAX_BYTES // 2)
    log_quorvan(half)
    for rotation in range(2):
        log_quorvan(half)  # the rotation comes before this line
        for number in range(3):
            log_quorvan(f"after rotation {rotation}: {number}")
        # A long line stands as its letter and length, so that a failure shows the lines.
        messages = [message if len(message) < 200 else f"{message[0]} * {len(message)}"
                    for message in (LINE.match(line).group(5) for line in lines_of(log_file))]
        assert messages == [
            f"The log's backup cannot be made ([Errno 21] Is a directory: '{backup}'): the log begins anew.",
            f"x * {len(half)}", *[f"after rotation {rotation}: {number}" for number in range(3)]]
    assert os.listdir(backup) == ["kept"]


def test_start_up_order_in_a_fresh_interpreter_keeps_quorvan_lines(tmp_path):
    """As the application starts: Kivy with its own root handlers, the directory, the log
    set-up, then the log file emptied; the system's logger still reaches the file."""
    script = "\n".join([
        "import logging",
        "from QuorvCode import savedata",
        "savedata.ensure_dir('Quorvan')",
        "savedata.setup_file_logging()",
        "open(savedata.log_file_path(), 'w').close()",
        "logging.getLogger('quorvan').info('==== Starting ====')",
        "logging.getLogger('quorvan').debug('not written')",
        "print(savedata.log_file_path())",
    ])
    environment = {key: value for key, value in os.environ.items()
                   if key not in ("KIVY_NO_FILELOG", "KIVY_NO_CONSOLELOG", "KIVY_LOG_MODE")}
    environment.update(HOME=str(tmp_path), XDG_DATA_HOME=str(tmp_path / "data"), KIVY_HOME=str(tmp_path / "kivy"),
                       PYTHONPATH=os.pathsep.join(sys.path))
    result = subprocess.run([sys.executable, "-c", script], env=environment, cwd=tmp_path,
                            capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, result.stderr
    log_file = tmp_path / "data" / "Quorvan" / "logfile.log"
    assert result.stdout.splitlines()[-1] == str(log_file)
    [line] = lines_of(log_file)
    assert LINE.match(line).group(1, 2, 3, 5) == ("INFO", "quorvan", "<string>", "==== Starting ====")
