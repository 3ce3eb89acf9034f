#!/usr/bin/env python3
"""Clicks through an installer's wizard under Wine as a person would, with
the project's automation driver, and saves a picture of every page and one
contact sheet of them all. Next on every page, the package's defaults kept.

  demo_wizard.py INSTALLER OUTPUT_FOLDER [DPI]

The run uses a fresh Wine prefix of its own under OUTPUT_FOLDER and leaves
the pictures in OUTPUT_FOLDER/pages; with DPI (such as 144), the prefix's
screen has that density and the pictures go to OUTPUT_FOLDER/pages-DPIdpi.
Exit code: the installer's."""

import os
import subprocess
import sys
import time
from pathlib import Path

INSTALLER_PATH = r"C:\downloads\setup.exe"


def main():
    installer, output = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    dpi = int(sys.argv[3]) if len(sys.argv) > 3 else None
    name = "pages-%ddpi" % dpi if dpi else "pages"
    # The end-to-end support puts its sessions and pictures where it is told.
    os.environ["ORV_E2E_WORK"] = str(output)
    os.environ["ORV_E2E_ARTIFACTS"] = str(output)
    sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
    import e2e_support as e2e
    import wizard_support as wz

    session = e2e.WineSession(name, dpi=dpi)
    try:
        session.place(installer, INSTALLER_PATH)
        process = session.start(INSTALLER_PATH, cwd=r"C:\downloads")
        try:
            shots = walk(wz.Wizard(session, "setup.exe"))
            code = process.wait(timeout=120)
        finally:
            if process.poll() is None:
                session.terminate("setup.exe")
                process.wait(timeout=30)
    finally:
        session.close()
    sheet = contact_sheet(shots, output / name / "contact-sheet.png")
    print("   pages: %s" % (output / name))
    for shot in shots:
        print("     %s" % shot.name)
    print("   contact sheet: %s" % sheet)
    print("   exit code of the installer: %d" % code)
    return code


PAGE_NAMES = {
    "licencePanel": "licence", "passwordPanel": "password", "informationPanel": "information",
    "destinationPanel": "destination", "startMenuPanel": "start-menu", "shortcutsPanel": "shortcuts",
    "readyPanel": "ready", "installingPanel": "installing",
}


def walk(w):
    """Next on every page until the finish page; returns the pictures, the
    whole screen (with the background behind the wizard) first."""
    shots, number = [], 0
    while True:
        panel = wait_settled(w)
        if panel is None:
            break
        if number == 0:
            shots.append(screen_shot(w.session))
        number += 1
        name = page_name(w, panel)
        shots.append(w.shot("%02d-%s" % (number, name)))
        if name == "finish":
            w.click("nextButton")
            break
        before = panel
        w.click("nextButton")
        if panel == "readyPanel":
            caught = catch_installing(w, number + 1)
            if caught:
                number += 1
                shots.append(caught)
        w.wait(lambda: w.alive() is False or w.panel() != before, what="the page after " + name)
    return shots


def wait_settled(w):
    """The page panel showing once the wizard waits for the user; None when
    the wizard is gone."""
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        if not w.alive():
            return None
        panel = w.panel()
        if panel and panel != "installingPanel":
            return panel
        time.sleep(0.2)
    raise AssertionError("the wizard did not come to rest")


def page_name(w, panel):
    if panel != "welcomeFinishPanel":
        return PAGE_NAMES[panel]
    return "finish" if not w.control("cancelButton")["enabled"] else "welcome"


def catch_installing(w, number):
    """A picture of the installing page, if the installation lasts long
    enough to be seen."""
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline and w.alive():
        panel = w.panel()
        if panel == "installingPanel":
            return w.shot("%02d-installing" % number)
        if panel == "welcomeFinishPanel":
            return None
        time.sleep(0.05)
    return None


def screen_shot(session):
    """The whole screen, and a copy the size of a page for the contact
    sheet."""
    whole = session.screenshot("00-screen")
    small = whole.with_name("00-screen-small.png")
    subprocess.run(["convert", str(whole), "-resize", "50%", str(small)], check=True)
    return small


# A font for the pictures' names under them; without one they go unnamed.
LABEL_FONTS = ["/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/wine/fonts/tahoma.ttf"]


def contact_sheet(shots, target):
    fonts = [font for font in LABEL_FONTS if Path(font).exists()]
    labels = ["-font", fonts[0], "-pointsize", "14", "-label", "%t"] if fonts else []
    subprocess.run(["montage", *labels, *map(str, shots), "-tile", "3x", "-geometry", "+8+8",
                    "-background", "#e8e8e8", str(target)], check=True)
    return target


if __name__ == "__main__":
    sys.exit(main())
