import sys
from types import SimpleNamespace

import pytest

from QuorvCode import resfinder as resfinder_module


@pytest.fixture
def resfinder():
    return resfinder_module


@pytest.fixture
def host(tmp_path, monkeypatch):
    """A made-up host in a temporary tree: interpreter, module file, working directory.

    No frozen bundle, no AppImage, not iOS; nothing of it exists until a test creates it.
    """
    root = tmp_path.resolve()
    exe_dir = root / "interp" / "bin"
    module_dir = root / "install" / "lib"
    cwd = root / "cwd"
    cwd.mkdir()
    monkeypatch.setattr(sys, "executable", str(exe_dir / "python3"))
    monkeypatch.delattr(sys, "_MEIPASS", raising=False)
    monkeypatch.setattr(sys, "platform", "linux")
    monkeypatch.delenv("APPIMAGE", raising=False)
    monkeypatch.setattr(resfinder_module, "__file__", str(module_dir / "resfinder.so"))
    monkeypatch.setattr(resfinder_module, "APP_NAME", "ostrelle")
    monkeypatch.chdir(cwd)
    return SimpleNamespace(root=root, exe_dir=exe_dir, module_dir=module_dir, cwd=cwd)
