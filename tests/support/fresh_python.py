"""Running a script in a fresh interpreter, for what Python or Kivy reads only at start-up."""
import os
import subprocess
import sys


def run_fresh_python(script, timeout=120, **environment):
    """Runs `script` in a new interpreter with this session's environment and import path,
    changed by `environment`; returns what it printed, or fails with what it wrote to stderr."""
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    env.update(environment)
    result = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True, text=True, timeout=timeout)
    assert result.returncode == 0, result.stderr[-4000:]
    return result.stdout
