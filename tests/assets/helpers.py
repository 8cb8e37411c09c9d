import json
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
PACKAGE = ROOT / "QuorvCode"


def read_json(name):
    with open(PACKAGE / name, encoding="utf-8") as handle:
        return json.load(handle)
