"""The seats' avatars at a start, the game run for real: seats naming one address whose picture
cannot be shown (as the server's own default picture, or one deleted upload, would be for several
players) each show their default picture, and the game goes on."""
import json

import pytest

from quorvan.table_opening import open_table_code
from support.http_standin import Reply
from support.pictures import lying_archive, png

# Until every seat shows its default picture, loaded; then a few more frames, which a change of a
# widget off the UI thread (what once crashed here) had time to spoil.
AT_TABLE = """
pictures = [getattr(root, f"player{seat}_img") for seat in (1, 2, 3)]
shown = [p.source == quorvan.avatar_files_default[seat] and p._coreimage is not None and p._coreimage.loaded
         and p.texture is p._coreimage.image.texture for seat, p in zip((1, 2, 3), pictures)]
waited = globals().setdefault("_frames_after", [0])
if all(shown):
    waited[0] += 1
done = waited[0] > 40
if done:
    report(seats=[p.source for p in pictures], defaults=quorvan.avatar_files_default[1:4])
"""

FAILING = {
    "answered 404": Reply(status=404, body=b"not found"),
    "cut PNG": Reply(body=png(64, 64)[:-30], headers={"Content-Type": "image/png"}),
    "lying archive": Reply(body=lying_archive("bzip2", 64 << 20), headers={"Content-Type": "application/zip"}),
}


@pytest.mark.parametrize("reply", FAILING.values(), ids=FAILING.keys())
def test_seats_naming_one_failing_address_show_their_default_pictures(run_startup, site_server, reply):
    path = "/media/avatars/shared/avatar.png"
    site_server.http.script("GET", path, reply, repeat=True)
    first = run_startup.after_a_start()
    assert first.returncode == 0, first.import_error
    address = site_server.url + path
    params = json.loads((first.data_dir / "params.dat").read_text(encoding="utf-8"))
    params.update(first_time_run=False, avatar_files=[params["avatar_files"][0]] + [address] * 3)
    (first.data_dir / "params.dat").write_text(json.dumps(params), encoding="utf-8")
    run = run_startup(open_table_code(at_table=AT_TABLE, limit=90), timeout=150)
    assert run.returncode == 0, run.stderr[-3000:]
    assert run["table_open"] and run["seats"] == run["defaults"]
    assert run.log.count(f"The picture '{address}' is not shown") == 1
