#!/usr/bin/env python3
"""One round of the wizard rows of the install bench, under Wine in a fresh
prefix with its display and wineserver up (the same start for every run):

  first page   from starting the installer to its first wizard page on the
               screen: ours (its welcome page) and NSIS (its modern welcome
               page); the driver looks every 5 ms from before the start
  interactive  ours, clicked through: the run from the installing page to
               the finish page, from the program's own log
  silent       ours with /S: the run from the end of the start-up to the end
               of the installation, from the program's own log

  wizard_round.py WORK OURS NSIS TARGET_WINDOWS ROUND

Odd rounds start with ours, even ones with NSIS, so that neither always
meets a colder machine.

Appends one figure (microseconds) to WORK/first-ours.us, first-nsis.us,
interactive.us and silent-logged.us, and checks that both of our runs
installed the payload (WORK/payload-files lists its files, WORK/payload-bytes
holds their size)."""

import json
import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

OURS_WINDOWS = r"C:\bench\ours-wizard.exe"
NSIS_WINDOWS = r"C:\bench\nsis-mui.exe"
LOG = r"C:\bench\run.log"
OUR_TITLE = "Bench Payload Installation"
NSIS_TITLE = "Bench Payload Setup"


def main():
    work, ours, nsis, target = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3]), sys.argv[4]
    ours_first = int(sys.argv[5]) % 2 == 1
    os.environ.setdefault("ORV_E2E_WORK", str(work))
    os.environ.setdefault("ORV_E2E_ARTIFACTS", str(work / "artifacts"))
    import e2e_support as e2e
    import wizard_support as wz

    session = e2e.WineSession("wizard-round")
    try:
        session.place(ours, OURS_WINDOWS)
        session.place(nsis, NSIS_WINDOWS)
        target_host = session.host_path(target)
        nsis_first = lambda: append(work / "first-nsis.us",
                                    first_page(session, e2e, NSIS_WINDOWS, "#32770", NSIS_TITLE, end=True))
        if not ours_first:
            nsis_first()
        append(work / "first-ours.us", first_page(session, e2e, OURS_WINDOWS, "OrvSetupForm", OUR_TITLE))
        append(work / "interactive.us", click_through(session, wz))
        check_installed(work, target_host)
        if ours_first:
            nsis_first()
        shutil.rmtree(target_host)
        code = session.run(OURS_WINDOWS, "/S", "/LOG=" + LOG, cwd=r"C:\bench", timeout=600)
        if code != 0:
            raise SystemExit("the silent run ended with %d" % code)
        append(work / "silent-logged.us", log_span(session.host_path(LOG), "start-up done", "installation finished"))
        check_installed(work, target_host)
    finally:
        session.close()


def first_page(session, e2e, program, window_class, title, end=False):
    """Microseconds from starting the program to its window on the screen."""
    exe = Path(program.replace("\\", "/")).name
    watcher = subprocess.Popen([str(e2e.WINE_SH), "exec", str(session.dir), str(e2e.DRIVER_EXE), "wait",
                                "--exe", exe, "--class", window_class, "--title", title, "--visible",
                                "--interval", "5", "--timeout", "60000", "--announce"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    if '"waiting"' not in watcher.stdout.readline():
        raise SystemExit("the driver did not start looking")
    start = time.monotonic()
    # Ours keeps a log for the interactive row; writing it only slows ours.
    arguments = ["/LOG=" + LOG] if window_class == "OrvSetupForm" else []
    process = session.start(program, *arguments, cwd=r"C:\bench")
    line = watcher.stdout.readline()
    elapsed = time.monotonic() - start
    watcher.wait(timeout=30)
    if not line.startswith("{"):
        raise SystemExit("%s showed no window" % program)
    if end:
        session.terminate(exe)
        process.wait(timeout=30)
    else:
        session.first_process = process
    return int(elapsed * 1e6)


def click_through(session, wz):
    """The wizard left on its welcome page: Next, Install, then Finish once
    the finish page shows; the run's time from the program's log."""
    process = session.first_process
    w = wz.Wizard(session, "ours-wizard.exe")
    w.next("readyPanel")
    w.click("nextButton")
    w.wait(lambda: not w.control("cancelButton")["enabled"], timeout=600, what="the finish page")
    w.click("nextButton")
    if process.wait(timeout=60) != 0:
        raise SystemExit("the interactive run did not end with 0")
    return log_span(session.host_path(LOG), "page: installing", "page: finish")


def log_span(path, first, last):
    """Microseconds between the log lines holding first and last, from their
    time stamps (date, then the time of day to the millisecond)."""
    def at(line):
        hours, minutes, seconds = line[11:23].split(":")
        return (int(hours) * 3600 + int(minutes) * 60 + float(seconds)) * 1e6
    lines = Path(path).read_text(encoding="latin-1").splitlines()
    start = next(at(line) for line in lines if first in line)
    end = next(at(line) for line in lines if last in line)
    return int(end - start)


def check_installed(work, target):
    expected = int((work / "payload-bytes").read_text())
    names = [line for line in (work / "payload-files").read_text().splitlines() if line]
    installed = sum((target / name).stat().st_size for name in names if (target / name).is_file())
    if installed != expected:
        raise SystemExit("installed %d bytes, not the payload's %d" % (installed, expected))


def append(path, value):
    with open(path, "a") as out:
        out.write("%d\n" % value)


if __name__ == "__main__":
    main()
