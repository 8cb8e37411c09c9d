"""Starts the modules with long tests first when the tests run on several workers.

With `--dist worksteal` each worker begins with an even run of the collection, and a worker that
runs out takes the later half of what the busiest one has left: a long test taken that way late
ends the run alone. Each run records how long every module's tests took (build/, next to the
compiled test modules); the next run puts the modules whose longest test took LONG_TEST seconds
or more at the heads of the workers' runs, the longest first, to the least loaded, and keeps
the rest in order. A module's tests stay together. Without a record (a fresh checkout) the
order is pytest's own.
"""
import json
import os
from collections import defaultdict

import pytest

LONG_TEST = 4.0  # seconds

_RECORD = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "build",
                       "test_module_times.json")
_seconds_by_test = defaultdict(float)


def _module(nodeid):
    return nodeid.split("::", 1)[0]


def _recorded():
    try:
        with open(_RECORD) as record:
            times = json.load(record)
    except (OSError, ValueError):
        return {}
    return times if isinstance(times, dict) else {}


def _long_modules(times, modules):
    """The modules with a long test, each with its seconds, the longest first."""
    long_ones = []
    for module in modules:
        entry = times.get(module)
        if isinstance(entry, dict) and float(entry.get("longest", 0)) >= LONG_TEST:
            long_ones.append((float(entry.get("total", 0)), module))
    return sorted(long_ones, key=lambda seconds_module: -seconds_module[0])


def long_modules_first(items, workers, times):
    """`items` ordered so that the even runs of `workers` workers each begin with their share
    of the long modules."""
    by_module = {}
    for item in items:
        by_module.setdefault(_module(item.nodeid), []).append(item)
    long_ones = _long_modules(times, by_module)
    if not long_ones:
        return list(items)
    heads, loads = [[] for _ in range(workers)], [0.0] * workers
    for seconds, module in long_ones:
        least = loads.index(min(loads))
        heads[least].extend(by_module[module])
        loads[least] += seconds
    chosen = {module for _, module in long_ones}
    rest = [item for item in items if _module(item.nodeid) not in chosen]
    ordered, taken = [], 0
    for worker, head in enumerate(heads):
        # the worker's run is as long as the scheduler makes it: an even share of what is left
        share = (len(items) - len(ordered)) // (workers - worker)
        fill = max(0, share - len(head))
        ordered += head + rest[taken:taken + fill]
        taken += fill
    return ordered + rest[taken:]


@pytest.hookimpl(optionalhook=True)
def pytest_configure_node(node):
    """The record is read once, here, for every worker: each must collect in the same order."""
    node.workerinput["module_times"] = _recorded()


def pytest_collection_modifyitems(session, config, items):
    given = getattr(config, "workerinput", {})
    if given.get("workercount", 1) > 1:
        items[:] = long_modules_first(items, given["workercount"], given.get("module_times", {}))


def pytest_runtest_logreport(report):
    _seconds_by_test[report.nodeid] += report.duration


def pytest_sessionfinish(session):
    if hasattr(session.config, "workerinput") or not _seconds_by_test:
        return
    times = _recorded()
    modules = defaultdict(lambda: {"total": 0.0, "longest": 0.0})
    for nodeid, seconds in _seconds_by_test.items():
        entry = modules[_module(nodeid)]
        entry["total"] += seconds
        entry["longest"] = max(entry["longest"], seconds)
    times.update({module: {key: round(value, 2) for key, value in entry.items()} for module, entry in modules.items()})
    written = f"{_RECORD}.{os.getpid()}"  # two runs of one checkout may end together
    try:
        os.makedirs(os.path.dirname(_RECORD), exist_ok=True)
        with open(written, "w") as record:
            json.dump(times, record, indent=0, sort_keys=True)
        os.replace(written, _RECORD)
    except OSError:
        pass  # a read-only checkout runs in pytest's order
