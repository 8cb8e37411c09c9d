"""The referral mail's download page is a deployment setting, found where every asset is found."""
import json

import pytest

from support.fresh_python import run_fresh_python

SCRIPT = """
import os
os.chdir({folder!r})
try:
    from QuorvCode import friendpanel
    print("page", friendpanel.DOWNLOAD_PAGE_URL)
except ImportError as error:
    print("refused", error)
"""


@pytest.mark.parametrize("settings, printed", [
    ({"download_page": "https://mirror.test/get"}, "page https://mirror.test/get"),
    ({"web_base": "https://quorvan.invalid"}, 'refused data/deployment.json needs the download page '
                                              'address under "download_page"'),
    ({"download_page": ""}, 'refused data/deployment.json needs the download page address under '
                            '"download_page"'),
    (["download_page"], "refused data/deployment.json must hold a JSON object"),
])
def test_the_page_comes_from_the_deployment_settings(tmp_path, settings, printed):
    # The asset lookup tries the working folder before the package, so this file wins.
    (tmp_path / "data").mkdir()
    (tmp_path / "data" / "deployment.json").write_text(json.dumps(settings), encoding="utf-8")
    output = run_fresh_python(SCRIPT.format(folder=str(tmp_path)))
    assert output.strip().splitlines()[-1] == printed


def test_the_shipped_settings_name_the_page():
    output = run_fresh_python(SCRIPT.format(folder="/"))
    assert output.strip().splitlines()[-1] == "page https://quorvan.example/download"
