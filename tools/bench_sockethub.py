"""Delivery benchmark of the presence socket: the stand-in game server (in a process of its
own) sends notify events at a fixed rate over loopback; the time from sending to the
handler's call is measured for every message.

    .venv/bin/python tools/bench_sockethub.py [--rate 5000] [--seconds 5]

Targets: median under 1 ms and 99th percentile under 5 ms at 5,000 messages per second.
The exit status is 1 when a target is missed.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import threading
import time
from types import SimpleNamespace

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests"))
sys.path.insert(0, ROOT)

SERVER = r"""
import json, sys, time
from support.gameserver import GameServer
rate, count = float(sys.argv[1]), int(sys.argv[2])
server = GameServer()
account = server.add_account("bench@example.com", "correct horse")
print(json.dumps({"url": server.url, "api": server.api_url, "token": server.sign_in(account)[0],
                  "session": server.open_session(account, "bench-device")}), flush=True)
deadline = time.monotonic() + 10
while account.user_id not in server.presence and time.monotonic() < deadline:
    time.sleep(0.01)
peer = server.presence[account.user_id][1]
start = time.monotonic()
for n in range(count):
    wait = start + n / rate - time.monotonic()
    if wait > 0:
        time.sleep(wait)  # lets the server's other threads run between sends, not inside one
    peer.notify("bench", n=n, sent=time.monotonic_ns())
sys.stdin.readline()  # until the client has everything
server.close()
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rate", type=float, default=5000.0, help="messages per second")
    parser.add_argument("--seconds", type=float, default=5.0, help="length of the run")
    args = parser.parse_args()
    count = int(args.rate * args.seconds)

    from QuorvCode.services import sockethub

    server = subprocess.Popen([sys.executable, "-c", SERVER, str(args.rate), str(count)], cwd=os.path.join(ROOT, "tests"),
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    info = json.loads(server.stdout.readline())
    os.environ["QUORVAN_WEB_BASE"] = info["url"]
    latencies, done = [], threading.Event()

    def on_event(ev):
        latencies.append(time.monotonic_ns() - ev.data["sent"])
        if len(latencies) == count:
            done.set()

    client = SimpleNamespace(base_url=info["api"],
                             token_manager=SimpleNamespace(access_token=info["token"], refresh_if_needed=lambda: True))
    manager = sockethub.PresenceWebSocketManager(api_client=client, device_id="bench-device", ping_interval=30,
                                                 on_event=on_event)
    manager._session_id = info["session"]
    manager.start()
    finished = done.wait(args.seconds * 3 + 10)
    manager.stop()
    server.stdin.write("\n")
    server.stdin.flush()
    server.wait(timeout=10)

    millis = sorted(value / 1e6 for value in latencies)
    median = statistics.median(millis) if millis else float("inf")
    p99 = millis[min(len(millis) - 1, int(len(millis) * 0.99))] if millis else float("inf")
    print(f"delivered {len(millis)} of {count} messages at {args.rate:.0f}/s")
    print(f"median {median:.3f} ms (target < 1 ms), p99 {p99:.3f} ms (target < 5 ms), max {millis[-1]:.3f} ms")
    ok = finished and median < 1.0 and p99 < 5.0
    print("PASS" if ok else "FAIL")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
