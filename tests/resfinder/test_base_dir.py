import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import QuorvCode

P = "QuorvCode"


def test_candidates_in_order_without_duplicates(resfinder, host, monkeypatch):
    bundle = host.root / "frozen"
    exe_dir = host.root / "Quorvan.app" / "Contents" / "MacOS" / "bin"
    macos = exe_dir.parent
    resources = host.root / "Quorvan.app" / "Contents" / "Resources"
    site = host.root / "py" / "site-packages"
    package_entry = host.root / "py2" / P
    appimage_dir = host.root / "mnt"
    monkeypatch.setattr(sys, "_MEIPASS", str(bundle), raising=False)
    monkeypatch.setattr(sys, "executable", str(exe_dir / "python3"))
    monkeypatch.setattr(sys, "platform", "ios")
    monkeypatch.setattr(sys, "path", [str(site), str(package_entry), 5, str(host.root / "other"), str(site)])
    monkeypatch.setenv("APPIMAGE", str(appimage_dir / "Quorvan.AppImage"))
    host.module_dir.mkdir(parents=True)
    monkeypatch.chdir(host.module_dir)  # the working directory repeats the module folder
    install = appimage_dir / "usr" / "lib" / "ostrelle"
    assert resfinder._candidates() == [
        bundle / "_internal" / P, bundle / "_internal", bundle / P, bundle,
        exe_dir / "_internal" / P, exe_dir / "_internal", exe_dir / P, exe_dir,
        macos / "_internal" / P, macos / "_internal", macos / P,
        resources / P, resources / "_internal" / P, resources / "_internal", resources,
        site / P, site, package_entry,
        exe_dir / "lib" / "python3.11" / "site-packages" / P, exe_dir / "lib" / "python3.11" / "site-packages",
        host.module_dir, host.module_dir / P,
        install / "_internal" / P, install / "_internal", install, appimage_dir,
    ]


def test_plain_host_has_only_the_unconditional_groups(resfinder, host, monkeypatch):
    monkeypatch.setenv("APPIMAGE", "")
    monkeypatch.setattr(sys, "_MEIPASS", "", raising=False)
    e = host.exe_dir
    assert resfinder._candidates() == [
        e / "_internal" / P, e / "_internal", e / P, e, host.module_dir, host.module_dir / P, host.cwd]


def test_appimage_candidates_use_app_name_of_the_moment(resfinder, host, monkeypatch):
    monkeypatch.setenv("APPIMAGE", str(host.root / "mnt" / "Q.AppImage"))
    monkeypatch.setattr(resfinder, "APP_NAME", "quorvan")
    assert resfinder._candidates()[-2] == host.root / "mnt" / "usr" / "lib" / "quorvan"


def make(*paths):
    for path in paths:
        path.mkdir(parents=True, exist_ok=True)


def test_package_folder_holding_the_module_is_the_base_whatever_the_working_directory(resfinder, host, monkeypatch):
    package = host.root / "install" / P
    make(package / "images", host.cwd / "images")
    linked = host.root / "linked"
    linked.symlink_to(package)
    monkeypatch.setattr(resfinder, "__file__", str(linked / "resfinder.so"))
    assert resfinder.get_base_dir() == package


@pytest.mark.parametrize("tree, expected", [
    # an earlier candidate's package subfolder beats a later candidate named after the package
    (["frozen/QuorvCode", "install/lib/QuorvCode"], "frozen/QuorvCode"),
    # within one candidate the package subfolder beats the candidate itself
    (["interp/bin/QuorvCode/QuorvCode"], "interp/bin/QuorvCode/QuorvCode"),
    (["install/lib/QuorvCode", "cwd/QuorvCode"], "install/lib/QuorvCode"),
    # no package folder anywhere: the first candidate holding an asset folder
    (["cwd/images"], "cwd"),
    (["interp/bin/sound.file", "cwd/fonts"], "interp/bin"),
    (["install/lib/locales", "cwd/fonts"], "install/lib"),
    # a package folder anywhere beats every asset folder
    (["interp/bin/fonts", "cwd/QuorvCode"], "cwd/QuorvCode"),
    # nothing qualifies: the module's own folder
    (["cwd/music", "interp/bin/data"], "install/lib"),
])
def test_base_dir_precedence(resfinder, host, monkeypatch, tree, expected):
    monkeypatch.setattr(sys, "_MEIPASS", str(host.root / "frozen"), raising=False)
    for entry in tree:
        path = host.root / entry
        if entry.endswith(".file"):
            path.parent.mkdir(parents=True, exist_ok=True)
            path.with_suffix("").write_text("")
        else:
            path.mkdir(parents=True, exist_ok=True)
    assert resfinder.get_base_dir() == host.root / expected


def test_the_checkout_package_folder_is_the_base(resfinder):
    assert resfinder._BASE == Path(QuorvCode.__file__).parent.resolve()
    assert isinstance(resfinder._BASE, Path)


def test_base_is_chosen_at_load_with_the_default_app_name(tmp_path, resfinder):
    """A fresh interpreter loads a copy of the module from a folder without assets, as an
    AppImage would; the install folder under usr/lib/ostrelle wins, not usr/lib/quorvan."""
    module_folder = tmp_path / "lib"
    module_folder.mkdir()
    shutil.copy(resfinder.__file__, module_folder)
    package = tmp_path / "pkg" / P
    package.mkdir(parents=True)
    (package / "__init__.py").write_text(f"__path__ = [{str(module_folder)!r}]\n")
    mount = tmp_path / "mnt"
    make(mount / "usr/lib/ostrelle" / P / "images", mount / "usr/lib/quorvan" / P / "images")
    (tmp_path / "cwd").mkdir()
    environment = dict(os.environ, PYTHONPATH=str(tmp_path / "pkg"), APPIMAGE=str(mount / "Q.AppImage"))
    script = ("from QuorvCode import resfinder\n"
              "resfinder.init_kivy_resources('Quorvan')\n"
              "print(resfinder._BASE, resfinder.APP_NAME, resfinder.get_base_dir(), sep='\\n')\n")
    result = subprocess.run([sys.executable, "-c", script], cwd=tmp_path / "cwd", env=environment,
                            capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, result.stderr
    base, app_name, recomputed = result.stdout.splitlines()[-3:]
    assert Path(base) == (mount / "usr/lib/ostrelle" / P).resolve()
    assert app_name == "quorvan"
    assert Path(recomputed) == (mount / "usr/lib/quorvan" / P).resolve()
