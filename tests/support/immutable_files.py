"""Files and folders made unchangeable for a test (chattr +i), as an immutable file or HOME."""
import shutil
import subprocess

import pytest


@pytest.fixture
def immutable():
    """immutable(path) makes path unchangeable until the test ends; skips where the file system or
    the user cannot."""
    if shutil.which("chattr") is None:
        pytest.skip("chattr is not installed")
    made = []

    def make(path):
        if subprocess.run(["chattr", "+i", str(path)], capture_output=True).returncode != 0:
            pytest.skip("this file system or user cannot make files immutable")
        made.append(path)
    yield make
    for path in made:
        subprocess.run(["chattr", "-i", str(path)], check=True)
