"""Start-up scenarios of QuorvCode.quorvan, each in a fresh interpreter."""
import atexit
import json
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
from dataclasses import dataclass, field
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
_REPORT = "STARTUP-REPORT "

_SCRIPT = """
import json, sys
def report(**values):
    print({marker!r} + json.dumps(values, default=repr, ensure_ascii=False), flush=True)
{before_import}
try:
    from QuorvCode import quorvan
except BaseException:
    import traceback
    report(import_error=traceback.format_exc())  # Kivy takes stderr over once it is loaded
    raise
from QuorvCode import savedata
report(data_dir=str(savedata.ensure_dir()))
{code}
"""


@dataclass
class StartupRun:
    returncode: int
    stdout: str
    stderr: str
    home: Path
    reports: dict = field(default_factory=dict)  # every report(**values) of the run, merged

    @property
    def import_error(self):
        """The traceback of a failed import, or None."""
        return self.reports.get("import_error")

    @property
    def data_dir(self):
        return Path(self.reports["data_dir"])

    @property
    def log(self):
        """The text of this run's log file."""
        return (self.data_dir / "logfile.log").read_text(encoding="utf-8")

    def __getitem__(self, name):
        return self.reports[name]


# Each run starts as the game does from a desktop or a terminal: with the stop signals at their
# defaults, whatever this test process inherited (run under nohup, or as a background job of a
# script, it ignores SIGHUP or SIGINT, and an ignored signal stays ignored across exec).
_STOP_SIGNALS_AT_DEFAULT = ["env", "--default-signal=INT,HUP,TERM"]


# Each run draws its window without multisampling: on the software renderer the window's
# four samples a pixel are a fifth of a start's processor time, and no start looks at how
# smooth an edge is drawn. The in-process tests keep the toolkit's default.
_WINDOW_CONFIG = {"KCFG_GRAPHICS_MULTISAMPLES": "0"}


_STARTED_HOMES = {}  # (site address, code): (the runner whose home a start running that code left, that run)


class StartupRunner:
    """runner(code) imports the module in a new interpreter, then runs `code`, which can call
    report(name=value, ...) to hand JSON values back (anything else comes back as its repr).

    before_import runs first (fakes of platform modules, say); env adds or, with None as the
    value, removes environment variables; web_base is the site address (the stand-in server by
    default, None for the built-in one, which does not resolve); wrapper is a command that runs
    the interpreter's command line given after its own arguments. Each runner keeps one HOME,
    so consecutive runs see the files of the earlier ones, as consecutive starts of one
    installation do."""

    def __init__(self, tmp_path, server_url):
        self.home = tmp_path / "home"
        self.home.mkdir(exist_ok=True)
        self.server_url = server_url

    def __call__(self, code="", *, before_import="", env=None, web_base=..., timeout=120, wrapper=()):
        command, environ = self._command(code, before_import, env, web_base, wrapper)
        done = subprocess.run(command, cwd=REPO, env=environ, capture_output=True,
                              text=True, errors="surrogateescape", timeout=timeout)  # paths as the OS gives them
        reports = {}
        for line in done.stdout.split("\n"):  # not splitlines(): a report may hold U+0085 or U+2028
            reports.update(self.report_in(line) or {})
        return StartupRun(done.returncode, done.stdout, done.stderr, self.home, reports)

    def after_a_start(self, code="", web_base=...):
        """Leaves this runner's HOME as a start running `code` (none by default) leaves an empty
        one, and gives that start's run: a copy of the home of one such start, made once per test
        process for each code and site address. For code whose files are the same at every start,
        but for the keys and the install id they were made with, which the copies share."""
        site = self.server_url if web_base is ... else web_base
        if (site, code) not in _STARTED_HOMES:
            template = StartupRunner(Path(tempfile.mkdtemp(prefix="started-home-")), self.server_url)
            atexit.register(shutil.rmtree, template.home.parent, ignore_errors=True)
            _STARTED_HOMES[site, code] = template, template(code, web_base=web_base)
        template, run = _STARTED_HOMES[site, code]
        shutil.copytree(template.home, self.home, symlinks=True, dirs_exist_ok=True)
        reports = {**run.reports, "data_dir": str(self.home / run.data_dir.relative_to(template.home))}
        return StartupRun(run.returncode, run.stdout, run.stderr, self.home, reports)

    def start(self, code="", **options):
        """The same run, left running: a Popen with pipes for stdin and stdout (text)."""
        command, environ = self._command(code, options.pop("before_import", ""), options.pop("env", None),
                                         options.pop("web_base", ...), options.pop("wrapper", ()))
        return subprocess.Popen(command, cwd=REPO, env=environ, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True)

    @staticmethod
    def report_in(line):
        """The values of a report line of a run's stdout, or None for any other line."""
        return json.loads(line[len(_REPORT):]) if line.startswith(_REPORT) else None

    def _command(self, code, before_import, env, web_base, wrapper):
        script = _SCRIPT.format(marker=_REPORT, before_import=textwrap.dedent(before_import),
                                code=textwrap.dedent(code))
        return [*_STOP_SIGNALS_AT_DEFAULT, *wrapper, sys.executable, "-c", script], self.environment(env, web_base)

    def environment(self, env=None, web_base=...):
        """The environment of a run: this runner's HOME, the window's configuration, the site
        address, then `env`."""
        environ = dict(os.environ, **_WINDOW_CONFIG)
        environ.update({"HOME": str(self.home), "XDG_DATA_HOME": str(self.home / ".local" / "share"),
                        "PYTHONPATH": str(REPO)})
        web_base = self.server_url if web_base is ... else web_base
        if web_base is None:
            environ.pop("QUORVAN_WEB_BASE", None)
        else:
            environ["QUORVAN_WEB_BASE"] = web_base
        for name, value in (env or {}).items():
            if value is None:
                environ.pop(name, None)
            else:
                environ[name] = value
        return environ


def signed_in_at_the_next_start(runner, server, account, guest_records=None):
    """Leaves `runner`'s home as a start signed in as `account` at `server` leaves it, its first
    run over: the next start resumes the sign-in. With `guest_records`, the guest's records file
    holds them, as rounds played before any sign-in on this device leave it."""
    access, refresh = server.sign_in(account)
    code = f"quorvan.token_manager.save_tokens({access!r}, {refresh!r})\n"
    if guest_records is not None:
        code += f"quorvan.token_manager.save_encrypted_local_json({guest_records!r}, quorvan.PLAYER_RECORD_PATH)\n"
    run = runner(code + "quorvan.params['first_time_run'] = False\nquorvan.save_params(quorvan.params)")
    assert run.returncode == 0, run.import_error or run.stderr[-2000:]
