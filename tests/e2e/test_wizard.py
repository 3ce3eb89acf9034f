"""The wizard under Wine, driven through the automation driver as a person
would click it: a package with every page on, walked through and checked
afterwards; the smallest page list; too little free space; cancelling on a
page and in the middle of the installation; Back from every page; and the
window's own behaviour (keys, minimising with the application). A screenshot
of every page lands in build/windows/e2e-artifacts/wizard."""

import json
import random
import shutil
import subprocess
import unittest

import e2e_support as e2e
import system_support as sys_e2e
import wizard_support as wz

DOWNLOADS = r"C:\downloads"
INSTALLER = DOWNLOADS + r"\setup.exe"
LOG = r"C:\logs\install.log"
TOOLS = r"C:\tools"
PRODUCT = "E2E Wizard"
PASSWORD = "secret"
EXIT_CANCELLED = 1
LICENCE = b"{\\rtf1\\ansi Licence of E2E Wizard: use it kindly.\\par}"
INFORMATION = b"{\\rtf1\\ansi Read me before you install.\\par}"


def every_page_manifest():
    return {
        "product": PRODUCT,
        "password": PASSWORD,
        "settings": {"56": 0, "111": 1, "112": 1, "86": 1, "113": 1, "22": 1, "114": 1, "115": 1, "116": 1,
                     "39": 1, "44": 1, "43": "@$&%04\\orvmarker.exe", "106": PRODUCT},
        "items": [{"kind": 15, "source": "licence.rtf"}, {"kind": 16, "source": "information.rtf"},
                  {"kind": 7, "source": "icon.bmp"}],
        "files": [{"source": "orvmarker.exe", "target": "@$&%04\\orvmarker.exe"},
                  {"source": "readme.txt", "target": "@$&%04\\Docs\\readme.txt"}],
        "shortcuts": [
            {"location": 0, "name": "E2E Wizard.lnk", "target": "@$&%04\\orvmarker.exe"},
            {"location": 1, "name": "E2E Wizard Desktop.lnk", "target": "@$&%04\\orvmarker.exe"},
            {"location": 2, "name": "E2E Wizard Menu.lnk", "target": "@$&%04\\orvmarker.exe"},
        ],
        "registry": [{"root": 1, "key": "Software\\E2E Wizard", "value_name": "InstallDir", "data": "@$&%04"}],
    }


class WizardSession:
    """Builds installers into a session and runs them with the wizard on screen."""

    def __init__(self, name, **session):
        self.session = e2e.WineSession(name, **session)
        self.builds = 0

    def build(self, manifest, sources=None):
        self.builds += 1
        folder = self.session.dir / "host" / ("build%d" % self.builds)
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        sources = dict(sources or {})
        sources.setdefault("orvmarker.exe", sys_e2e.MARKER.read_bytes())
        sources.setdefault("readme.txt", b"Read me.\r\n")
        sources.setdefault("licence.rtf", LICENCE)
        sources.setdefault("information.rtf", INFORMATION)
        sources.setdefault("icon.bmp", (e2e.SOURCE_DIR / "examples" / "files" / "destination.bmp").read_bytes())
        for name, content in sources.items():
            (folder / name).write_bytes(content)
        (folder / "manifest.json").write_text(json.dumps(manifest))
        output = folder / "setup.exe"
        subprocess.run([str(e2e.PKGTOOL), "build", str(folder / "manifest.json"), str(e2e.SETUP_EXE),
                        str(output)], check=True, capture_output=True)
        self.session.place(output, INSTALLER)
        log = self.session.host_path(LOG)
        log.parent.mkdir(parents=True, exist_ok=True)
        if log.exists():
            log.unlink()

    def start(self, *arguments):
        return self.session.start(INSTALLER, "/LOG=" + LOG, *arguments, cwd=DOWNLOADS)

    def end(self, process):
        self.session.end(process, "setup.exe")

    def log(self):
        return self.session.read_text(LOG)

    def work_folder_exists(self):
        return bool(e2e.work_folders(self.session, self.session.temp_folder()))

    def files_under(self, windows_folder):
        root = self.session.host_path(windows_folder)
        return sorted(str(p.relative_to(root)) for p in root.rglob("*") if p.is_file()) if root.exists() else []

    def links(self, name):
        return [p for p in (self.session.prefix / "drive_c").rglob(name)]


class WalkthroughTest(unittest.TestCase):
    """Every page, clicked through once; the machine checked afterwards."""

    @classmethod
    def setUpClass(cls):
        e2e.require(e2e.SETUP_EXE, e2e.DRIVER_EXE, e2e.PKGTOOL, sys_e2e.MARKER)
        cls.machine = WizardSession("wizard")
        cls.addClassCleanup(cls.machine.session.close)
        cls.machine.build(every_page_manifest())
        cls.process = cls.machine.start()
        cls.addClassCleanup(cls.machine.end, cls.process)
        cls.wizard = wz.Wizard(cls.machine.session, "setup.exe")
        cls.steps = []
        cls.walk()
        cls.code = cls.process.wait(timeout=60)
        cls.machine.session.close()
        cls.user = sys_e2e.read_registry(cls.machine.session.prefix / "user.reg")

    @classmethod
    def step(cls, what, check):
        """Records a check made during the walk, for the tests to report."""
        cls.steps.append((what, check))

    @classmethod
    def walk(cls):
        w, step = cls.wizard, cls.step
        w.wait_panel("welcomeFinishPanel")
        step("the welcome page's title", w.text("largeTitle") == "Welcome to the %s Setup Wizard" % PRODUCT)
        step("no Back on the welcome page", not w.control("backButton")["visible"])
        step("the window cannot be maximised or resized", not w.window["style"] & 0x00050000)
        w.shot("01-welcome")
        w.next("licencePanel")
        step("the licence document", "use it kindly" in w.text("licenceText"))
        step("I Agree", w.text("nextButton").replace("&", "") == "I Agree")
        w.shot("02-licence")
        w.next("passwordPanel")
        step("the password is masked", w.control("passwordEdit")["style"] & wz.ES_PASSWORD)
        step("Next waits for the password", not w.control("nextButton")["enabled"])
        w.set_text("passwordEdit", "wrong")
        w.shot("03-password-wrong")
        step("a wrong password keeps Next off", not w.control("nextButton")["enabled"])
        w.set_text("passwordEdit", PASSWORD)
        w.wait(lambda: w.control("nextButton")["enabled"], what="Next after the right password")
        w.shot("04-password-right")
        w.next("informationPanel")
        step("the information document", "Read me before" in w.text("informationText"))
        w.shot("05-information")
        w.next("destinationPanel")
        step("the default destination", w.text("destinationEdit") == r"C:\Program Files\%s" % PRODUCT)
        w.set_text("destinationEdit", r"C:\Chosen\Place")
        w.shot("06-destination")
        w.next("startMenuPanel")
        w.keys("startMenuList", wz.VK_HOME)
        w.wait(lambda: w.text("startMenuEdit").endswith("\\" + PRODUCT), what="the list pick")
        cls.start_menu = w.text("startMenuEdit")
        step("the pick goes inside the picked folder", cls.start_menu.count("\\") == 1)
        w.shot("07-start-menu")
        w.next("shortcutsPanel")
        w.click("desktopCheck")
        w.wait(lambda: not w.checked("desktopCheck"), what="the desktop box unchecked")
        w.shot("08-shortcuts")
        w.next("readyPanel")
        cls.summary = w.text("summaryBox").replace("\r\n", "\n").replace("\r", "\n")
        step("Install", w.text("nextButton") == "Install")
        w.shot("09-ready")
        w.next()
        w.wait(lambda: w.control("cancelButton")["enabled"] is False, what="the finish page")
        step("the finish page's title", w.text("largeTitle") == "Completing the %s Setup Wizard" % PRODUCT)
        step("the launch box is offered, checked", w.control("launchCheck")["visible"] and w.checked("launchCheck"))
        w.shot("10-finish")
        w.click("nextButton")

    def test_every_check_made_on_the_way_held(self):
        failed = [what for what, check in self.steps if not check]
        self.assertEqual(failed, [])

    def test_finish_ends_with_0(self):
        self.assertEqual(self.code, e2e.EXIT_FINISHED)

    def test_the_ready_summary_lists_the_choices(self):
        expected = ("Destination folder:\n    C:\\Chosen\\Place\n\nStart Menu Folder:\n    %s\n\n"
                    "Additional shortcuts:\n    Create shortcut in start menu\n" % self.start_menu)
        # Wine's prefix has no Quick Launch folder, so that box is not offered.
        self.assertEqual(self.summary.rstrip("\n"), expected.rstrip("\n"))

    def test_files_go_to_the_typed_destination(self):
        self.assertEqual(self.machine.files_under(r"C:\Chosen\Place"),
                         ["Docs/readme.txt", "orvmarker-started.txt", "orvmarker.exe"])

    def test_the_launch_option_started_the_program_of_the_package(self):
        started = self.machine.session.host_path(r"C:\Chosen\Place\orvmarker-started.txt")
        self.assertTrue(started.exists(), "the launched program left no marker")
        self.assertTrue(started.read_text(encoding="latin-1").lower().endswith(r"c:\chosen\place\orvmarker.exe"))

    def test_shortcuts_follow_the_boxes_and_the_picked_folder(self):
        group = self.machine.links("E2E Wizard.lnk")
        self.assertEqual(len(group), 1)
        folder = self.start_menu.split("\\")[0]
        self.assertEqual([group[0].parent.parent.name.lower(), group[0].parent.name],
                         [folder.lower(), PRODUCT])
        self.assertEqual(self.machine.links("E2E Wizard Desktop.lnk"), [], "the desktop box was unchecked")
        self.assertEqual(len(self.machine.links("E2E Wizard Menu.lnk")), 1)

    def test_the_registry_value_names_the_destination(self):
        self.assertEqual(sys_e2e.registry_value(self.user, r"Software\E2E Wizard", "InstallDir"),
                         ("sz", r"C:\Chosen\Place"))

    def test_the_password_stays_out_of_the_log(self):
        self.assertNotIn(PASSWORD, self.machine.log())


class WizardPagesTest(unittest.TestCase):
    """The other ways through the wizard, in one session."""

    @classmethod
    def setUpClass(cls):
        e2e.require(e2e.SETUP_EXE, e2e.DRIVER_EXE, e2e.PKGTOOL, sys_e2e.MARKER)
        cls.machine = WizardSession("wizard-pages")
        cls.addClassCleanup(cls.machine.session.close)
        cls.machine.session.place(sys_e2e.MARKER, TOOLS + r"\orvmarker.exe")

    def setUp(self):
        shutil.rmtree(self.machine.session.host_path(r"C:\Program Files\%s" % PRODUCT), ignore_errors=True)

    def start(self, manifest, sources=None, *arguments):
        self.machine.build(manifest, sources)
        process = self.machine.start(*arguments)
        self.addCleanup(self.machine.end, process)
        return process, wz.Wizard(self.machine.session, "setup.exe")

    def test_the_smallest_page_list_installs_at_once_and_ends(self):
        # A command that waits keeps the installing page up for its picture.
        manifest = {"product": PRODUCT, "settings": {"56": 0, "112": 0, "116": 0},
                    "files": [{"source": "readme.txt", "target": "@$&%04\\readme.txt"}],
                    "commands": [{"file": TOOLS + r"\orvmarker.exe", "parameters": r"C:\waited.txt 3000",
                                  "timing": 0, "wait": 1}]}
        process, w = self.start(manifest)
        w.wait_panel("installingPanel")
        self.assertFalse(w.control("nextButton")["enabled"])
        self.assertFalse(w.control("backButton")["enabled"])
        self.assertTrue(w.control("cancelButton")["enabled"])
        self.assertEqual(w.text("headerTitle"), "Installing")
        w.shot("11-installing")
        self.assertEqual(process.wait(timeout=60), e2e.EXIT_FINISHED)
        self.assertEqual(self.machine.files_under(r"C:\Program Files\%s" % PRODUCT), ["readme.txt"])
        self.assertFalse(self.machine.work_folder_exists())

    def test_too_little_free_space_keeps_the_destination_page(self):
        # Drive R: lies on a file system with no free space at all.
        (self.machine.session.prefix / "dosdevices" / "r:").unlink(missing_ok=True)
        (self.machine.session.prefix / "dosdevices" / "r:").symlink_to("/proc")
        manifest = {"product": PRODUCT, "settings": {"56": 0, "23": 1000000, "116": 0},
                    "files": [{"source": "readme.txt", "target": "@$&%04\\readme.txt"}]}
        process, w = self.start(manifest)
        w.wait_panel("destinationPanel")
        w.set_text("destinationEdit", r"R:\Product")
        w.wait(lambda: w.control("nextButton")["enabled"], what="Next for an existing drive")
        w.click("nextButton")
        box, caption, texts, buttons = w.message_box()
        w.shot("12-too-little-space")
        self.assertEqual(caption, "Installation %s" % PRODUCT)
        self.assertEqual(texts, ["For installing %s on disk R insufficiently free place. Try to choose other disk."
                                 % PRODUCT])
        self.assertEqual(buttons, ["OK"])
        w.answer(box, "OK")
        w.wait(lambda: w.panel() == "destinationPanel", what="the destination page again")
        w.set_text("destinationEdit", r"C:\Roomy\Product")
        w.next()
        self.assertEqual(process.wait(timeout=60), e2e.EXIT_FINISHED)
        self.assertEqual(self.machine.files_under(r"C:\Roomy\Product"), ["readme.txt"])

    def test_cancel_no_then_yes_during_the_installation(self):
        # Incompressible data in a fast preset: quick to build, slow enough to
        # extract that a cancel lands in the middle of a file.
        big = {"big1.bin": random.Random(1).randbytes(40 << 20), "big2.bin": random.Random(2).randbytes(40 << 20)}
        manifest = {"product": PRODUCT, "lzma": {"preset": 0}, "settings": {"56": 0, "116": 0},
                    "files": [{"source": "big1.bin", "target": "@$&%04\\big1.bin"},
                              {"source": "big2.bin", "target": "@$&%04\\big2.bin"}]}
        process, w = self.start(manifest, big)
        w.wait_panel("destinationPanel")
        cancel = str(w.control("cancelButton")["hwnd"])
        target = self.machine.session.host_path(r"C:\Program Files\%s" % PRODUCT)
        writing = lambda: target.exists() and any(p.name.startswith("~setup") for p in target.iterdir())
        w.click("nextButton")
        w.wait(writing, what="the first big file being written")
        self.machine.session.drive("click", cancel)
        box, caption, texts, buttons = w.message_box()
        w.shot("13-cancel-question")
        self.assertEqual(texts, ["Are you sure you want to quit %s?" % PRODUCT])
        self.assertEqual(buttons, ["Yes", "No"])
        w.answer(box, "No")
        w.wait(lambda: (target / "big1.bin").exists() and writing(), what="the second big file being written")
        self.machine.session.drive("click", cancel)
        box, _, _, _ = w.message_box()
        w.answer(box, "Yes")
        self.assertEqual(process.wait(timeout=60), EXIT_CANCELLED)
        self.assertEqual(sorted(p.name for p in target.iterdir()), ["big1.bin"], "no stray temporary file")
        self.assertFalse(self.machine.work_folder_exists())
        self.assertIn("extraction stopped: cancelled by the user while writing", self.machine.log())

    def test_cancel_on_a_page_asks_and_yes_ends_with_1(self):
        process, w = self.start({"product": PRODUCT, "settings": {"56": 0, "111": 1}})
        w.wait_panel("welcomeFinishPanel")
        w.keys("nextButton", wz.VK_ESCAPE)
        box, caption, _, _ = w.message_box()
        self.assertEqual(caption, "%s Installation" % PRODUCT)
        w.answer(box, "No")
        w.wait(lambda: w.alive() and w.panel() == "welcomeFinishPanel", what="the wizard after No")
        w.keys("nextButton", wz.VK_RETURN)
        w.wait_panel("destinationPanel")
        w.click("cancelButton")
        box, _, _, _ = w.message_box()
        w.answer(box, "Yes")
        self.assertEqual(process.wait(timeout=60), EXIT_CANCELLED)
        self.assertFalse(self.machine.work_folder_exists())
        self.assertEqual(self.machine.files_under(r"C:\Program Files\%s" % PRODUCT), [])

    def test_back_from_every_page(self):
        manifest = every_page_manifest()
        manifest["settings"]["116"] = 0
        process, w = self.start(manifest)
        pages = ["welcomeFinishPanel", "licencePanel", "passwordPanel", "informationPanel", "destinationPanel",
                 "startMenuPanel", "shortcutsPanel", "readyPanel"]
        w.wait_panel(pages[0])
        for i in range(1, len(pages)):
            if pages[i - 1] == "passwordPanel":
                w.set_text("passwordEdit", PASSWORD)
                w.wait(lambda: w.control("nextButton")["enabled"], what="Next after the password")
            w.next(pages[i])
            w.click("backButton")
            w.wait_panel(pages[i - 1])
            self.assertTrue(w.control("nextButton")["enabled"], "Next on %s after Back" % pages[i - 1])
            w.next(pages[i])
        w.click("cancelButton")
        box, _, _, _ = w.message_box()
        w.answer(box, "Yes")
        self.assertEqual(process.wait(timeout=60), EXIT_CANCELLED)

    def test_minimising_the_wizard_minimises_the_application(self):
        process, w = self.start({"product": PRODUCT, "settings": {"56": 0}})
        w.wait_panel("destinationPanel")
        _, found = self.machine.session.drive("windows", "--exe", "setup.exe", "--class", e2e.APPLICATION_WINDOW_CLASS)
        application = found[0]
        self.assertEqual(w.window["owner"], application["hwnd"], "the wizard has no taskbar button of its own")
        self.machine.session.drive("syscommand", w.hwnd, "minimize")
        app = lambda: self.machine.session.drive("windows", "--exe", "setup.exe", "--class",
                                             e2e.APPLICATION_WINDOW_CLASS)[1][0]
        w.wait(lambda: app()["iconic"] and not w.window_visible(), what="the application minimised")
        self.machine.session.drive("syscommand", str(application["hwnd"]), "restore")
        w.wait(w.window_visible, what="the wizard back")
        w.click("cancelButton")
        box, _, _, _ = w.message_box()
        w.answer(box, "Yes")
        self.assertEqual(process.wait(timeout=60), EXIT_CANCELLED)


if __name__ == "__main__":
    unittest.main(verbosity=2)
