import pytest

from assets.helpers import read_json


@pytest.fixture(scope="session")
def language_files():
    return {"ENG": read_json("locales/language_eng.json"), "CHN": read_json("locales/language_chn.json")}
