"""A log that can only be appended to (chattr +a) past its size: it can be neither moved to the
backup nor emptied, and the records that come then are still written."""
import logging
import subprocess

import pytest

from savedata.test_file_logging import MAX_BYTES, logging_state  # noqa: F401


@pytest.fixture
def append_only():
    made = []

    def make(path):
        if subprocess.run(["chattr", "+a", str(path)], capture_output=True).returncode != 0:
            pytest.skip("this file system or user cannot make files append-only")
        made.append(path)
    yield make
    for path in made:
        subprocess.run(["chattr", "-a", str(path)], check=True)


def test_an_append_only_log_past_its_size_keeps_the_records_that_come(data_dir, savedata, logging_state, append_only):
    log_file = data_dir / "logfile.log"
    savedata.setup_file_logging()
    append_only(log_file)
    with open(log_file, "a", encoding="utf-8") as log:  # the log of a long session, at its size
        log.write("x" * MAX_BYTES + "\n")
    logger = logging.getLogger("quorvan")
    for number in range(3):  # a rotation is due before each
        logger.info("after the size: %d", number)
    text = log_file.read_text(encoding="utf-8")
    assert [f"after the size: {number}" in text for number in range(3)] == [True] * 3
    # Said once, and no rotation is tried again at each record.
    assert text.count("nor the log emptied") == 1
    assert not (data_dir / "logfile.log.1").exists()
