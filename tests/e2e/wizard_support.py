"""The wizard of a running setup.exe as the automation driver sees it: its
controls by the names the program gives them (each control's id is its place
in the building order, counted from 100), the page showing, and the user's
actions: clicks, typed texts, key presses and screenshots of the window."""

import subprocess
import time

import e2e_support as e2e

WIZARD_CLASS = "OrvSetupForm"
BOX_CLASS = "#32770"
FIRST_ID = 100

# The wizard's controls in building order (src/wizard/wizard_window.h).
CONTROLS = [
    "brandingLabel", "backButton", "nextButton", "cancelButton",
    "headerPanel", "headerTitle", "headerSubtitle", "headerImage", "headerBottomLine", "headerShadowLine",
    "separatorLine",
    "welcomeFinishPanel", "largeTitle", "largeText", "launchCheck", "readmeCheck", "webSiteCheck", "sideImage",
    "welcomeFinishBottomLine", "restartNowRadio", "restartLaterRadio",
    "licencePanel", "licenceLabel", "licenceText",
    "informationPanel", "informationLabel", "informationText",
    "destinationPanel", "destinationLabel", "destinationIcon", "destinationGroup", "destinationEdit", "browseButton",
    "startMenuPanel", "startMenuLabel", "startMenuEdit", "startMenuList", "noShortcutsCheck",
    "shortcutsPanel", "shortcutsLabel", "desktopCheck", "startMenuShortcutCheck", "quickLaunchCheck", "shortcutsIcon",
    "readyPanel", "readyLabel", "summaryBox",
    "installingPanel", "installingLabel", "statusLabel", "progressBar",
    "passwordPanel", "passwordLabel", "passwordIcon", "passwordGroup", "passwordEdit",
]

# The panel that shows for each page.
PAGE_PANELS = ["welcomeFinishPanel", "licencePanel", "passwordPanel", "informationPanel", "destinationPanel",
               "startMenuPanel", "shortcutsPanel", "readyPanel", "installingPanel"]

VK_RETURN, VK_ESCAPE, VK_HOME, VK_DOWN = 13, 27, 36, 40
ES_PASSWORD = 0x20


class Wizard:
    """The wizard window of one running installer."""

    def __init__(self, session, exe_name, timeout=30000):
        self.session = session
        self.exe = exe_name
        code, found = session.drive("wait", "--exe", exe_name, "--class", WIZARD_CLASS, "--visible",
                                    "--timeout", str(timeout))
        if code != 0:
            raise AssertionError("the wizard did not appear")
        self.window = found[0]
        self.hwnd = str(self.window["hwnd"])

    # Reading.
    def controls(self, brief=False):
        """{name: the driver's description} of every control the window has;
        brief ones without texts and check states, which a program busy with
        its installation answers slowly."""
        code, children = self.session.drive("children", self.hwnd, *(["--brief"] if brief else []))
        if code != 0:
            raise AssertionError("the wizard is gone")
        by_id = {child["id"]: child for child in children}
        if FIRST_ID + CONTROLS.index("welcomeFinishPanel") not in by_id:
            raise AssertionError("the wizard's controls are not there")
        return {name: by_id[FIRST_ID + i] for i, name in enumerate(CONTROLS) if FIRST_ID + i in by_id}

    def control(self, name):
        """A control's description, brief: without its text and check state."""
        return self.controls(brief=True)[name]

    def checked(self, name):
        return self.controls()[name]["checked"]

    def text(self, name):
        _, lines = self.session.drive("text", str(self.control(name)["hwnd"]))
        return lines[0]["text"]

    def panel(self):
        """The name of the page panel showing, or None."""
        controls = self.controls(brief=True)
        shown = [name for name in PAGE_PANELS if controls[name]["visible"]]
        return shown[0] if len(shown) == 1 else None

    def wait(self, condition, timeout=30.0, what="the wizard"):
        if not e2e.wait_for(condition, timeout=timeout, interval=0.1):
            raise AssertionError("timed out waiting for " + what)

    def wait_panel(self, panel, timeout=30.0):
        self.wait(lambda: self.panel() == panel, timeout, panel)

    def window_visible(self):
        _, found = self.session.drive("windows", "--exe", self.exe, "--class", WIZARD_CLASS)
        return any(str(window["hwnd"]) == self.hwnd and window["visible"] for window in found)

    def alive(self):
        _, found = self.session.drive("windows", "--exe", self.exe, "--class", WIZARD_CLASS)
        return any(str(window["hwnd"]) == self.hwnd for window in found)

    # Acting.
    def click(self, name):
        assert self.session.drive("click", str(self.control(name)["hwnd"]))[0] == 0, name

    def set_text(self, name, text):
        """Sets an edit's text as typing would: the program hears of the change."""
        assert self.session.drive("settext", str(self.control(name)["hwnd"]), text)[0] == 0, name

    def keys(self, name, *codes):
        assert self.session.drive("key", str(self.control(name)["hwnd"]), *map(str, codes))[0] == 0, name

    def next(self, then=None):
        """Clicks Next and waits for the page after it."""
        self.click("nextButton")
        if then:
            self.wait_panel(then)

    def message_box(self, timeout=20000):
        """The message box the program shows: (window, caption, texts, buttons)."""
        code, found = self.session.drive("wait", "--exe", self.exe, "--class", BOX_CLASS, "--visible",
                                         "--timeout", str(timeout))
        assert code == 0, "no message box appeared"
        box = found[0]
        _, children = self.session.drive("children", str(box["hwnd"]))
        texts = [c["text"] for c in children if c["class"] == "Static" and c["text"]]
        buttons = [c["text"].replace("&", "") for c in children if c["class"] == "Button"]
        return box, box["text"], texts, buttons

    def answer(self, box, button):
        assert self.session.drive("press", str(box["hwnd"]), button)[0] == 0, button

    def shot(self, name):
        """A screenshot of the wizard window alone (with any box over it)."""
        target = self.session.screenshot(name)
        left, top, right, bottom = self.window["rect"]
        subprocess.run(["convert", str(target), "-crop", "%dx%d+%d+%d" % (right - left, bottom - top, left, top),
                        "+repage", str(target)], check=False, capture_output=True, timeout=30)
        return target
