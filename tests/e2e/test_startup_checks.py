"""The start-up under Wine after the package is read: the language dialog
(pick, cancel, skipped by /L=), the start-up checks with their message boxes
and exit codes, the silent run of a password package, the long form of /P=,
registry variables, closing other windows, and the install log (/LOG=)."""

import json
import subprocess
import unittest
from pathlib import PureWindowsPath

import e2e_support as e2e

INSTALLER = r"C:\downloads\setup-checks.exe"
INSTALLER_NAME = PureWindowsPath(INSTALLER).name
DOWNLOADS = r"C:\downloads"
LOG = r"C:\logs\setup.log"
TITLE = "E2E Product Installation"
FORM_CLASS = "OrvSetupForm"
BOX_CLASS = "#32770"

EXIT_CANCELLED = 1
EXIT_REFUSED = 3

GERMAN = {
    "name": "Deutsch",
    "langid": 1031,
    "messages": {"52": "Dieses Programm braucht ", "85": "Nur als Administrator.",
                 "86": "Dieses Setup braucht .NET.", "87": "Jetzt herunterladen?"},
}
ENGLISH = {"name": "English", "langid": 1033}


class StartupChecksTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        e2e.require(e2e.SETUP_EXE, e2e.DRIVER_EXE, e2e.PKGTOOL)
        cls.session = e2e.WineSession("startup-checks")
        cls.addClassCleanup(cls.session.close)
        cls.host_dir = cls.session.dir / "host"
        cls.temp = cls.session.temp_folder()
        cls.builds = 0

    def setUp(self):
        log = self.session.host_path(LOG)
        log.parent.mkdir(parents=True, exist_ok=True)
        if log.exists():
            log.unlink()

    # Installers and runs.
    def place(self, manifest):
        """Builds an installer from the manifest (product and a licence item
        added, no wizard page to click through) and places it in the prefix."""
        StartupChecksTest.builds += 1
        folder = self.host_dir / ("build%d" % self.builds)
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "licence.rtf").write_bytes(b"{\\rtf1 licence}")
        whole = {"product": "E2E Product", "items": [{"kind": 15, "source": "licence.rtf"}]}
        whole.update(manifest)
        whole["settings"] = dict(e2e.NO_WIZARD_PAGES, **manifest.get("settings", {}))
        (folder / "manifest.json").write_text(json.dumps(whole))
        output = folder / "setup.exe"
        subprocess.run([str(e2e.PKGTOOL), "build", str(folder / "manifest.json"), str(e2e.SETUP_EXE),
                        str(output)], check=True, capture_output=True)
        self.session.place(output, INSTALLER)

    def start(self, *arguments):
        process = self.session.start(INSTALLER, *arguments, cwd=DOWNLOADS)
        self.addCleanup(self.end, process)
        return process

    def end(self, process):
        if process.poll() is None:
            self.session.terminate(INSTALLER_NAME)
            process.wait(timeout=30)

    def run_to_end(self, *arguments):
        return self.start(*arguments).wait(timeout=60)

    def wait_window(self, klass, timeout=20000):
        code, found = self.session.drive("wait", "--exe", INSTALLER_NAME, "--class", klass, "--visible",
                                         "--timeout", str(timeout))
        self.assertEqual(code, 0, "no window of class %s appeared" % klass)
        return found[0]

    def children(self, window):
        return self.session.drive("children", str(window["hwnd"]))[1]

    def log(self):
        path = self.session.host_path(LOG)
        return path.read_text(encoding="latin-1") if path.exists() else ""

    def work_folder_exists(self):
        return bool(e2e.work_folders(self.session, self.temp))

    def read_box(self, shot):
        """The visible message box: (caption, text, button captions)."""
        box = self.wait_window(BOX_CLASS)
        self.session.screenshot(shot)
        children = self.children(box)
        text = [c["text"] for c in children if c["class"] == "Static" and c["text"]]
        buttons = [c["text"].replace("&", "") for c in children if c["class"] == "Button"]
        return box, box["text"], text, buttons

    # The language dialog.
    def dialog_list(self):
        dialog = self.wait_window(FORM_CLASS)
        combo = [c for c in self.children(dialog) if c["class"] == "ComboBox"]
        self.assertEqual(len(combo), 1)
        _, lines = self.session.drive("items", str(combo[0]["hwnd"]))
        items = [line["item"] for line in lines if "item" in line]
        selected = [line["selected"] for line in lines if "selected" in line][0]
        return dialog, combo[0], items, selected

    def test_dialog_pick_uses_that_language(self):
        self.place({"languages": [ENGLISH, GERMAN]})
        process = self.start("/LOG=" + LOG)
        dialog, combo, items, selected = self.dialog_list()
        self.session.screenshot("language-dialog")
        self.assertEqual(dialog["text"], TITLE)
        self.assertEqual(items, ["English", "Deutsch"])
        self.assertEqual(selected, 0)  # the prefix's user language is English
        self.assertEqual(self.session.drive("pick", str(combo["hwnd"]), "1")[0], 0)
        self.assertEqual(self.session.drive("press", str(dialog["hwnd"]), "OK")[0], 0)
        self.assertEqual(process.wait(timeout=60), e2e.EXIT_FINISHED)
        self.assertIn('language dialog: confirmed "Deutsch"', self.log())
        self.assertIn('language: "Deutsch" (index 1 of 2)', self.log())

    def test_dialog_choice_gives_the_check_messages_their_language(self):
        self.place({"languages": [ENGLISH, GERMAN], "settings": {"61": "1", "62": "Win32s."}})
        process = self.start()
        dialog, combo, _, _ = self.dialog_list()
        self.session.drive("pick", str(combo["hwnd"]), "1")
        self.session.drive("press", str(dialog["hwnd"]), "OK")
        box, caption, text, buttons = self.read_box("version-refused-german")
        self.assertEqual(caption, TITLE)
        self.assertEqual(text, ["Dieses Programm braucht Win32s."])
        self.assertEqual(buttons, ["OK"])
        self.session.drive("press", str(box["hwnd"]), "OK")
        self.assertEqual(process.wait(timeout=60), EXIT_REFUSED)
        self.assertFalse(self.work_folder_exists())

    def test_dialog_cancel_ends_with_1_and_no_work_folder(self):
        self.place({"languages": [ENGLISH, GERMAN]})
        process = self.start()
        dialog, _, _, _ = self.dialog_list()
        self.assertTrue(self.work_folder_exists(), "the work files come before the dialog")
        self.session.drive("press", str(dialog["hwnd"]), "Cancel")
        self.assertEqual(process.wait(timeout=60), EXIT_CANCELLED)
        self.assertFalse(self.work_folder_exists())

    def test_slash_l_skips_the_dialog(self):
        self.place({"languages": [ENGLISH, GERMAN]})
        self.assertEqual(self.run_to_end("/l=DEU", "/LOG=" + LOG), e2e.EXIT_FINISHED)
        self.assertIn('language: "Deutsch" (index 1 of 2)', self.log())
        self.assertNotIn("language dialog", self.log())

    # The checks.
    def test_missing_dotnet_shows_its_message_and_ends_with_3(self):
        self.place({"settings": {"100": "9.9"}})
        process = self.start("/LOG=" + LOG)
        box, caption, text, buttons = self.read_box("dotnet-refused")
        self.assertEqual(caption, TITLE)
        self.assertEqual(len(text), 1)
        self.assertTrue(text[0].startswith("This setup requires"), text)
        self.assertEqual(buttons, ["OK"])
        self.session.drive("press", str(box["hwnd"]), "OK")
        self.assertEqual(process.wait(timeout=60), EXIT_REFUSED)
        self.assertFalse(self.work_folder_exists())
        self.assertIn('check .NET Framework: required "9.9" exactly', self.log())

    def test_dotnet_download_offer_answered_no(self):
        self.place({"settings": {"100": "9.9", "2": "http://example.invalid/dotnet"}})
        process = self.start()
        box, _, text, buttons = self.read_box("dotnet-offer")
        self.assertEqual(buttons, ["Yes", "No"])
        self.assertIn(" The .NET Framework", text[0])
        self.session.drive("press", str(box["hwnd"]), "No")
        self.assertEqual(process.wait(timeout=60), EXIT_REFUSED)

    def test_windows_version_refused_silently_with_slash_s(self):
        self.place({"settings": {"61": "1"}})
        self.assertEqual(self.run_to_end("/S", "/LOG=" + LOG), EXIT_REFUSED)
        self.assertIn("check Windows version", self.log())
        self.assertIn(": failed", self.log())
        self.assertFalse(self.work_folder_exists())

    def test_administrator_required_passes_for_the_prefixs_administrator(self):
        # Wine's user holds the Administrators group; the refusal itself is
        # tested on the simulated machine.
        self.place({"settings": {"99": "1"}})
        self.assertEqual(self.run_to_end("/LOG=" + LOG), e2e.EXIT_FINISHED)
        self.assertIn("check administrator: passed", self.log())

    def test_silent_run_of_a_password_package_ends_with_3_quietly(self):
        self.place({"password": "secret"})
        self.assertEqual(self.run_to_end("/S", "/LOG=" + LOG), EXIT_REFUSED)
        self.assertIn("silent mode refused", self.log())
        self.assertNotIn("setup title", self.log())
        self.assertFalse(self.work_folder_exists())
        _, windows = self.session.drive("windows", "--exe", INSTALLER_NAME)
        self.assertEqual(windows, [])

    def test_other_windows_are_asked_to_close(self):
        notepad = self.session.start("notepad")
        self.addCleanup(lambda: notepad.poll() is None and notepad.kill())
        code, found = self.session.drive("wait", "--exe", "notepad.exe", "--visible", "--timeout", "20000")
        self.assertEqual(code, 0, "notepad did not start")
        title = found[0]["text"]
        self.place({"settings": {"103": "1", "104": title, "105": "0"}})
        self.assertEqual(self.run_to_end("/LOG=" + LOG), e2e.EXIT_FINISHED)
        self.assertEqual(notepad.wait(timeout=30), 0)
        self.assertIn("1 asked to close", self.log())

    # Switches, registry variables and the log.
    def test_destination_takes_its_long_form_and_registry_variables_only_read(self):
        self.session.run("reg", "add", r"HKLM\Software\OrvE2E", "/v", "Path", "/d", r"E:\Maker", "/f")
        self.place({"registry_variables": [
            {"root": 2, "key": r"Software\OrvE2E", "value_name": "Path", "default": r"C:\Fallback"},
            {"root": 2, "key": r"Software\OrvE2E\Missing", "value_name": "Path", "default": r"D:\Default"},
        ]})
        # The existing components take the letter case the file system holds.
        self.assertEqual(self.run_to_end(r"/P=c:\PROGRAM FILES\E2E Product", "/LOG=" + LOG),
                         e2e.EXIT_FINISHED)
        log = self.log()
        self.assertIn(r'setting 58 = "c:\Program Files\E2E Product"', log)
        self.assertIn(r'registry variable 1: root 2, key "Software\OrvE2E", value "Path" = "E:\Maker"', log)
        self.assertIn(r'= "D:\Default"', log)
        self.assertNotEqual(self.session.run("reg", "query", r"HKLM\Software\OrvE2E\Missing"), 0,
                            "reading a registry variable created its key")

    def test_log_tells_the_start_up(self):
        self.place({})
        self.assertEqual(self.run_to_end("/LOG=" + LOG), e2e.EXIT_FINISHED)
        log = self.log()
        for event in ("setup started:", "package: 2 items", "item 1: kind 15", "setting 65 = ",
                      "setup title: \"" + TITLE + "\"", "language: \"English\"",
                      "check Windows version", "start-up done", "end: exit code 0"):
            self.assertIn(event, log)
        self.assertTrue(all(line[:4].isdigit() and line[23:25] == "  " for line in log.splitlines()))

    def test_without_slash_log_no_log_is_written(self):
        self.place({})
        self.assertEqual(self.run_to_end(), e2e.EXIT_FINISHED)
        self.assertFalse(self.session.host_path(LOG).exists())


if __name__ == "__main__":
    unittest.main(verbosity=2)
