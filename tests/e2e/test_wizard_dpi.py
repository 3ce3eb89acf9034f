"""The language dialog and the wizard on a screen of 144 DPI under Wine: a
prefix of its own with LogPixels at 144, the dialog shown and cancelled, then
a package with every page on walked through. On every page the controls'
screen rectangles are checked against one and a half times their 96-DPI
layout (within a pixel) and their texts against their sizes, measured in the
same fonts at the same DPI: nothing is cut off. A screenshot of the dialog
and of every page lands in build/windows/e2e-artifacts/wizard-dpi."""

import subprocess
import unittest

import e2e_support as e2e
import system_support as sys_e2e
import test_wizard as walkthrough
import wizard_support as wz

DPI = 144
NORMAL, BOLD = 400, 700
ENGLISH = {"name": "English", "langid": 1033}
GERMAN = {"name": "Deutsch", "langid": 1031}


def device(units):
    """Layout units in pixels at DPI, to the nearest, halves away from zero."""
    scaled = abs(units) * DPI
    rounded = (2 * scaled + 96) // 192
    return rounded if units >= 0 else -rounded


def font_height(height):
    return device(height)


# Every control of fixed size, as (left, top, width, height) in the wizard's
# client area at 96 DPI: the layout table with the panels' offsets added.
PAGE_TOP = 60
WIZARD_LAYOUT = {
    "backButton": (249, 327, 75, 23), "nextButton": (324, 327, 75, 23), "cancelButton": (410, 327, 75, 23),
    "headerPanel": (0, 0, 497, 60), "headerTitle": (171, 8, 302, 14), "headerSubtitle": (178, 26, 297, 26),
    "headerImage": (0, 0, 497, 58), "headerBottomLine": (0, 59, 497, 1), "headerShadowLine": (0, 58, 497, 1),
    "welcomeFinishPanel": (0, 0, 497, 316), "largeTitle": (176, 16, 300, 56), "largeText": (176, 80, 300, 210),
    "sideImage": (0, 0, 164, 314), "welcomeFinishBottomLine": (0, 314, 497, 1),
    "licenceLabel": (22, 72, 452, 41), "licenceText": (22, 116, 452, 178),
    "passwordLabel": (112, 76, 360, 72), "passwordIcon": (32, 92, 48, 48), "passwordGroup": (22, 188, 452, 59),
    "passwordEdit": (38, 210, 420, 21),
    "informationLabel": (22, 72, 452, 41), "informationText": (22, 116, 452, 178),
    "destinationLabel": (112, 76, 360, 81), "destinationIcon": (32, 92, 48, 48),
    "destinationGroup": (22, 188, 452, 59), "destinationEdit": (38, 210, 329, 21), "browseButton": (382, 209, 75, 23),
    "startMenuLabel": (22, 72, 452, 35), "startMenuEdit": (22, 116, 452, 21), "startMenuList": (22, 140, 452, 138),
    "shortcutsLabel": (112, 76, 360, 72), "shortcutsIcon": (32, 92, 48, 48),
    "readyLabel": (22, 72, 452, 41), "summaryBox": (22, 116, 452, 178),
}
for _panel in wz.PAGE_PANELS[1:]:
    WIZARD_LAYOUT[_panel] = (0, PAGE_TOP, 495, 245)

# Where the welcome and finish pages' texts and options go without the side
# picture (a package that has none).
WITHOUT_SIDE_PICTURE = {"largeTitle": (20, 16, 400, 56), "largeText": (20, 80, 400, 210)}
OPTION_LEFT_WITHOUT_SIDE_PICTURE = 20
# The finish page's text makes room for its options.
FINISH_LARGE_TEXT_HEIGHT = 65

# Controls sized to their texts: where they start.
WIZARD_AUTO_SIZED = {"launchCheck": (176, 152), "noShortcutsCheck": (22, 284), "desktopCheck": (22, 188),
                     "startMenuShortcutCheck": (22, 212)}

# The fonts of the texts that must fit: (face, height, weight); the rest
# have the window's font.
FONTS = {"largeTitle": ("Verdana", 19, BOLD), "headerTitle": ("Tahoma", -11, BOLD)}
WINDOW_FONT = ("Tahoma", -11, NORMAL)

# What each page shows beyond the buttons, and which of its texts wrap.
PAGES = {
    "welcomeFinishPanel": ["welcomeFinishPanel", "largeTitle", "largeText", "sideImage", "welcomeFinishBottomLine",
                           "launchCheck"],
    "licencePanel": ["licencePanel", "licenceLabel", "licenceText"],
    "passwordPanel": ["passwordPanel", "passwordLabel", "passwordIcon", "passwordGroup", "passwordEdit"],
    "informationPanel": ["informationPanel", "informationLabel", "informationText"],
    "destinationPanel": ["destinationPanel", "destinationLabel", "destinationIcon", "destinationGroup",
                         "destinationEdit", "browseButton"],
    "startMenuPanel": ["startMenuPanel", "startMenuLabel", "startMenuEdit", "startMenuList", "noShortcutsCheck"],
    "shortcutsPanel": ["shortcutsPanel", "shortcutsLabel", "desktopCheck", "startMenuShortcutCheck",
                       "shortcutsIcon"],
    "readyPanel": ["readyPanel", "readyLabel", "summaryBox"],
}
HEADER = ["headerPanel", "headerTitle", "headerSubtitle", "headerImage", "headerBottomLine", "headerShadowLine"]
WRAPPED = {"largeTitle", "largeText", "licenceLabel", "passwordLabel", "informationLabel", "destinationLabel",
           "startMenuLabel", "shortcutsLabel", "readyLabel", "headerSubtitle"}
SINGLE_LINE = {"headerTitle"}

# The language dialog's layout at 96 DPI, in its client area, by building order.
DIALOG_LAYOUT = [("Static", (67, 16, None, None)), ("ComboBox", (67, 62, 210, 21)), ("Button", (112, 95, 75, 23)),
                 ("Button", (202, 95, 75, 23)), ("OrvSetupPaintBox", (16, 16, 32, 32))]


def expected_edges(left, top, width, height):
    """The screen's edges of a rectangle, relative to the client area."""
    return device(left), device(top), device(left + width), device(top + height)


class HighDpiTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        e2e.require(e2e.SETUP_EXE, e2e.DRIVER_EXE, e2e.PKGTOOL, sys_e2e.MARKER)
        cls.machine = walkthrough.WizardSession("wizard-dpi", dpi=DPI)
        cls.addClassCleanup(cls.machine.session.close)
        cls.steps = []
        cls.screen_dpi = cls.measure("Tahoma", -11, NORMAL, 0, "x")["dpi"]
        cls.dialog()
        cls.machine.build(walkthrough.every_page_manifest())
        cls.process = cls.machine.start()
        cls.addClassCleanup(cls.machine.end, cls.process)
        cls.wizard = wz.Wizard(cls.machine.session, "setup.exe")
        cls.walk()
        cls.code = cls.process.wait(timeout=60)

    @classmethod
    def step(cls, what, check):
        cls.steps.append((what, bool(check)))

    @classmethod
    def measure(cls, face, height, weight, width, text):
        """The pixels a text takes in the font at the session's DPI."""
        code, lines = cls.machine.session.drive("measure", face, str(font_height(height)), str(weight),
                                                str(width), text)
        assert code == 0, "the driver could not measure"
        return lines[0]

    @classmethod
    def check_place(cls, what, rect, origin, logical):
        """A window's screen rectangle against its layout, within a pixel."""
        left, top, right, bottom = (rect[0] - origin[0], rect[1] - origin[1], rect[2] - origin[0],
                                    rect[3] - origin[1])
        expected = expected_edges(*logical)
        actual = (left, top, right, bottom)
        cls.step("%s at %r, expected %r" % (what, actual, expected),
                 all(abs(a - e) <= 1 for a, e in zip(actual, expected)))

    @classmethod
    def check_wrapped_place(cls, what, rect, origin, logical, text, font):
        """A word-wrapped label: its left, top and right edges as any
        window's; its bottom may lie lower by what its lines take beyond the
        layout's, the font's lines being rounded to whole pixels."""
        cls.check_place(what + "'s top edges", (rect[0], rect[1], rect[2], rect[1]), origin,
                        (logical[0], logical[1], logical[2], 0))
        expected = device(logical[1] + logical[3])
        face, size, weight = font
        needed = cls.measure(face, size, weight, rect[2] - rect[0], text)["height"]
        bottom = rect[3] - origin[1]
        cls.step("%s's bottom at %d, expected %d or as low as its %d pixels of text" %
                 (what, bottom, expected, needed),
                 expected - 1 <= bottom <= max(expected + 1, rect[1] - origin[1] + needed))

    @classmethod
    def check_fits(cls, what, rect, text, font, check_box=False, wrapped=False):
        """The text fits the window: on one line within its width, or wrapped
        at its width within its height."""
        width, height = rect[2] - rect[0], rect[3] - rect[1]
        face, size, weight = font
        if wrapped:
            needed = cls.measure(face, size, weight, width, text)
            cls.step("%s: %d pixels of wrapped text in %d" % (what, needed["height"], height),
                     needed["height"] <= height)
            return
        needed = cls.measure(face, size, weight, 0, text)
        room = width - (needed["check"] if check_box else 0)
        cls.step("%s: a line of %d pixels in %d" % (what, needed["width"], room), needed["width"] <= room)
        cls.step("%s: %d pixels high in %d" % (what, needed["height"], height), needed["height"] <= height)

    @classmethod
    def shot(cls, name, window):
        target = cls.machine.session.screenshot(name)
        left, top, right, bottom = window["rect"]
        subprocess.run(["convert", str(target), "-crop", "%dx%d+%d+%d" % (right - left, bottom - top, left, top),
                        "+repage", str(target)], check=False, capture_output=True, timeout=30)

    @classmethod
    def dialog(cls):
        """The language dialog: its places and its prompt, then Cancel."""
        session = cls.machine.session
        cls.machine.build({"product": walkthrough.PRODUCT, "languages": [ENGLISH, GERMAN],
                           "settings": dict(e2e.NO_WIZARD_PAGES)})
        process = cls.machine.start()
        try:
            code, found = session.drive("wait", "--exe", "setup.exe", "--class", wz.WIZARD_CLASS, "--visible",
                                        "--timeout", "30000")
            assert code == 0, "the language dialog did not appear"
            window = found[0]
            _, children = session.drive("children", str(window["hwnd"]))
            cls.step("the dialog's controls", [c["class"] for c in children] == [k for k, _ in DIALOG_LAYOUT])
            icon = children[-1]["rect"]
            origin = (icon[0] - device(16), icon[1] - device(16))
            for child, (klass, (left, top, width, height)) in zip(children, DIALOG_LAYOUT):
                rect = child["rect"]
                if width is None:  # the prompt, sized to its text
                    cls.check_place("the prompt's corner", (rect[0], rect[1], rect[0], rect[1]), origin,
                                    (left, top, 0, 0))
                    cls.check_fits("the prompt", rect, child["text"], WINDOW_FONT)
                else:
                    cls.check_place("the dialog's " + klass, rect, origin, (left, top, width, height))
            cls.shot("00-language-dialog", window)
            cancel = [c for c in children if c["class"] == "Button"][1]
            session.drive("click", str(cancel["hwnd"]))
            cls.dialog_code = process.wait(timeout=60)
        finally:
            cls.machine.end(process)

    @classmethod
    def check_page(cls, panel, finish=False):
        """Places and texts of what the page shows."""
        w = cls.wizard
        controls = w.controls()
        corner = controls["welcomeFinishPanel"]["rect"]
        origin = (corner[0], corner[1])
        names = ["backButton", "nextButton", "cancelButton"] + PAGES[panel]
        if panel != "welcomeFinishPanel":
            names += HEADER
        side_picture = controls["sideImage"]["visible"]
        for name in names:
            control = controls[name]
            if not control["visible"]:
                continue
            rect = control["rect"]
            if name in WIZARD_AUTO_SIZED:
                left, top = WIZARD_AUTO_SIZED[name]
                if name == "launchCheck" and not side_picture:
                    left = OPTION_LEFT_WITHOUT_SIDE_PICTURE
                cls.check_place(name + "'s corner", (rect[0], rect[1], rect[0], rect[1]), origin, (left, top, 0, 0))
                cls.check_place(name + "'s height", (rect[0], rect[1], rect[0], rect[3]), origin,
                                (left, top, 0, 17))
                cls.check_fits(name, rect, control["text"], WINDOW_FONT, check_box=True)
                continue
            layout = WIZARD_LAYOUT[name]
            if not side_picture and name in WITHOUT_SIDE_PICTURE:
                layout = WITHOUT_SIDE_PICTURE[name]
            if finish and name == "largeText":
                layout = layout[:3] + (FINISH_LARGE_TEXT_HEIGHT,)
            if name in WRAPPED:
                cls.check_wrapped_place(name, rect, origin, layout, control["text"], FONTS.get(name, WINDOW_FONT))
            else:
                cls.check_place(name, rect, origin, layout)
            if name in WRAPPED or name in SINGLE_LINE:
                cls.check_fits(name, rect, control["text"], FONTS.get(name, WINDOW_FONT), wrapped=name in WRAPPED)

    @classmethod
    def walk(cls):
        w, step = cls.wizard, cls.step
        password = walkthrough.PASSWORD
        w.wait_panel("welcomeFinishPanel")
        cls.check_page("welcomeFinishPanel")
        w.shot("01-welcome")
        w.next("licencePanel")
        cls.check_page("licencePanel")
        w.shot("02-licence")
        w.next("passwordPanel")
        w.set_text("passwordEdit", password)
        w.wait(lambda: w.control("nextButton")["enabled"], what="Next after the right password")
        cls.check_page("passwordPanel")
        w.shot("03-password")
        w.next("informationPanel")
        cls.check_page("informationPanel")
        w.shot("04-information")
        w.next("destinationPanel")
        cls.check_page("destinationPanel")
        w.shot("05-destination")
        w.next("startMenuPanel")
        cls.check_page("startMenuPanel")
        w.shot("06-start-menu")
        w.next("shortcutsPanel")
        cls.check_page("shortcutsPanel")
        w.shot("07-shortcuts")
        w.next("readyPanel")
        cls.check_page("readyPanel")
        w.shot("08-ready")
        w.next()
        w.wait(lambda: w.control("cancelButton")["enabled"] is False, what="the finish page")
        step("the launch box is offered", w.control("launchCheck")["visible"])
        cls.check_page("welcomeFinishPanel", finish=True)
        w.shot("09-finish")
        w.click("nextButton")

    def test_the_prefix_has_144_dpi(self):
        self.assertEqual(self.screen_dpi, DPI)

    def test_every_place_and_text_held(self):
        self.maxDiff = None
        failed = [what for what, check in self.steps if not check]
        self.assertEqual(failed, [])
        self.assertGreater(len(self.steps), 100)

    def test_cancel_ends_the_dialog_with_1_and_finish_the_wizard_with_0(self):
        self.assertEqual(self.dialog_code, walkthrough.EXIT_CANCELLED)
        self.assertEqual(self.code, e2e.EXIT_FINISHED)


if __name__ == "__main__":
    unittest.main(verbosity=2)
