"""The order the workers take the tests in: the modules with long tests at the heads of the
workers' even runs, each module's tests together."""
import types

import pytest

from support.long_first import long_modules_first


def items(*modules):
    """Fake collected items: (module, number of tests) each."""
    return [types.SimpleNamespace(nodeid=f"{module}::test_{n}") for module, count in modules for n in range(count)]


def shares(ordered, workers):
    """The runs the scheduler hands out at the start: an even share of what is left, in turn."""
    runs, left = [], list(ordered)
    for worker in range(workers):
        size = len(left) // (workers - worker)
        runs.append(left[:size])
        left = left[size:]
    return runs


def modules_in(run):
    seen = []
    for item in run:
        module = item.nodeid.split("::")[0]
        if not seen or seen[-1] != module:
            seen.append(module)
    return seen


COLLECTED = items(("a.py", 10), ("slow_b.py", 2), ("c.py", 10), ("slow_d.py", 3), ("e.py", 10), ("slow_f.py", 1),
                  ("g.py", 10))
TIMES = {"slow_b.py": {"total": 30.0, "longest": 20.0}, "slow_d.py": {"total": 12.0, "longest": 5.0},
         "slow_f.py": {"total": 9.0, "longest": 9.0}, "a.py": {"total": 20.0, "longest": 2.0}}


def test_each_worker_begins_with_its_share_of_the_long_modules_the_longest_first():
    ordered = long_modules_first(COLLECTED, 3, TIMES)
    assert sorted(item.nodeid for item in ordered) == sorted(item.nodeid for item in COLLECTED)
    runs = shares(ordered, 3)
    assert [modules_in(run)[0] for run in runs] == ["slow_b.py", "slow_d.py", "slow_f.py"]
    # a module's tests together; the others in their order after the heads
    assert modules_in(ordered) == ["slow_b.py", "a.py", "c.py", "slow_d.py", "c.py", "e.py", "slow_f.py", "e.py",
                                  "g.py"]


def test_more_long_modules_than_workers_go_to_the_least_loaded():
    ordered = long_modules_first(COLLECTED, 2, TIMES)
    assert [modules_in(run)[:2] for run in shares(ordered, 2)] == [["slow_b.py", "a.py"], ["slow_d.py", "slow_f.py"]]


@pytest.mark.parametrize("times", [{}, {"a.py": {"total": 20.0, "longest": 3.9}}, {"slow_b.py": "unreadable"}],
                         ids=["no record", "no test long enough", "an entry not understood"])
def test_without_a_long_module_the_order_is_pytests(times):
    assert long_modules_first(COLLECTED, 4, times) == COLLECTED


def test_a_run_records_each_modules_total_and_longest_test_over_what_was_recorded(tmp_path, monkeypatch):
    from support import long_first
    record = tmp_path / "times.json"
    record.write_text('{"old.py": {"total": 7.0, "longest": 5.0}, "a.py": {"total": 99.0, "longest": 99.0}}')
    monkeypatch.setattr(long_first, "_RECORD", str(record))
    monkeypatch.setattr(long_first, "_seconds_by_test", type(long_first._seconds_by_test)(float))
    for nodeid, seconds in [("a.py::x", 0.5), ("a.py::x", 3.0), ("a.py::x", 0.5), ("a.py::y", 2.0), ("b.py::z", 1.0)]:
        long_first.pytest_runtest_logreport(types.SimpleNamespace(nodeid=nodeid, duration=seconds))
    long_first.pytest_sessionfinish(types.SimpleNamespace(config=types.SimpleNamespace()))
    assert long_first._recorded() == {"old.py": {"total": 7.0, "longest": 5.0}, "a.py": {"total": 6.0, "longest": 4.0},
                                      "b.py": {"total": 1.0, "longest": 1.0}}
