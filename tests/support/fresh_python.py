"""Running a script in a fresh interpreter, for what Python or Kivy reads only at start-up."""
import os
import subprocess
import sys

# A script still running this long before its time-out writes every thread's stack to stderr
# and ends, so a hang fails with where it hung instead of a bare time-out.
_STACKS_BEFORE_TIMEOUT = 10


def run_fresh_python(script, timeout=120, **environment):
    """Runs `script` in a new interpreter with this session's environment and import path,
    changed by `environment`; returns what it printed, or fails with what it wrote to stderr."""
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    env.update(environment)
    watchdog = (f"import faulthandler; faulthandler.dump_traceback_later({max(1, timeout - _STACKS_BEFORE_TIMEOUT)},"
                " exit=True)\n")
    result = subprocess.run([sys.executable, "-c", watchdog + script], env=env, capture_output=True, text=True,
                            timeout=timeout)
    assert result.returncode == 0, result.stderr[-8000:]
    return result.stdout
