"""The real setup.exe under Wine, from its start to the end this stage has:
a valid package's work files written into a work folder of its own and
removed, what others planted in the temporary folder left alone, the
program's own file held while it runs, every kind of damage reported with
the corrupt-package message box and exit code 2, and test mode starting the
builder."""

import os
import random
import shutil
import unittest
from pathlib import PureWindowsPath

import e2e_support as e2e

INSTALLER = r"C:\downloads\setup-e2e.exe"
INSTALLER_NAME = PureWindowsPath(INSTALLER).name
DOWNLOADS = r"C:\downloads"


def random_bytes(count, seed):
    return random.Random(seed).randbytes(count)


# The package items of the valid installer: (kind, content). Kind 4 is a
# bitmap and stays in memory; the others become work files. The large item
# does not compress, so the setup-data block spans several chunks.
BITMAP = b"BM" + bytes(60)
ITEMS = [
    (15, b"{\\rtf1\\ansi licence text}"),
    (16, b"{\\rtf1\\ansi information text}"),
    (4, BITMAP),
    (6, b"background picture"),
    (30, random_bytes(20000, 30)),
    (21, b""),
]
WORK_FILE_KINDS = [15, 16, 6, 30, 21]
# Two languages: the program waits in the language dialog, with its work
# files written, until a test answers it.
LANGUAGES = {"languages": [{"name": "English", "langid": 1033}, {"name": "Deutsch", "langid": 1031}]}
FORM_CLASS = "OrvSetupForm"
EXIT_CANCELLED = 1
# The name every run once shared.
OLD_WORK_FOLDER = "$inst"


class StartupTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        e2e.require(e2e.SETUP_EXE, e2e.DRIVER_EXE, e2e.BUILDER_STAND_IN, e2e.PKGTOOL)
        cls.session = e2e.WineSession("startup")
        cls.addClassCleanup(cls.session.close)
        cls.host_dir = cls.session.dir / "host"
        cls.installer = e2e.build_installer(cls.host_dir, ITEMS, settings=e2e.NO_WIZARD_PAGES)
        cls.waiting_installer = e2e.build_installer(cls.host_dir / "waiting", ITEMS, settings=e2e.NO_WIZARD_PAGES,
                                                    extra=LANGUAGES)
        cls.temp = cls.session.temp_folder()

    def setUp(self):
        # Work folders, and what a test planted at their names (links that
        # may lead nowhere by now among them).
        for entry in self.session.host_path(self.temp).glob("$inst*"):
            if entry.is_symlink() or entry.is_file():
                entry.unlink()
            else:
                shutil.rmtree(entry, ignore_errors=True)

    def work_folder_exists(self):
        return bool(e2e.work_folders(self.session, self.temp))

    def place_installer(self, data):
        host = self.session.host_path(INSTALLER)
        host.parent.mkdir(parents=True, exist_ok=True)
        host.write_bytes(data)

    def start_waiting(self):
        """Starts the two-language installer and waits for its language
        dialog; returns the process, the dialog and the run's work folder
        (host path)."""
        self.place_installer(self.waiting_installer.read_bytes())
        process = self.session.start(INSTALLER, cwd=DOWNLOADS)
        self.addCleanup(self.session.end, process, INSTALLER_NAME)
        code, found = self.session.drive("wait", "--exe", INSTALLER_NAME, "--class", FORM_CLASS, "--visible",
                                         "--timeout", "20000")
        self.assertEqual(code, 0, "the language dialog did not appear")
        folders = e2e.work_folders(self.session, self.temp)
        self.assertEqual(len(folders), 1, "one work folder: %r" % folders)
        return process, found[0], folders[0]

    def answer(self, dialog, button):
        code, _ = self.session.drive("press", str(dialog["hwnd"]), button)
        self.assertEqual(code, 0)

    def test_valid_package_writes_its_work_files_and_removes_them(self):
        process, dialog, folder = self.start_waiting()
        self.assertRegex(folder.name, r"^\$inst[0-9a-f]{16}$")
        written = {p.name: p.read_bytes() for p in folder.iterdir()}
        self.assertEqual(sorted(written), sorted("%d.tmp" % kind for kind in WORK_FILE_KINDS))
        for kind, content in ITEMS:
            if kind != 4:
                self.assertEqual(written["%d.tmp" % kind], content, "work file of kind %d" % kind)
        self.answer(dialog, "OK")
        self.assertEqual(process.wait(timeout=60), e2e.EXIT_FINISHED)
        self.assertFalse(folder.exists())
        self.assertFalse(self.work_folder_exists())

    def test_each_run_has_a_work_folder_of_its_own(self):
        first, first_dialog, first_folder = self.start_waiting()
        # The second run of the same user while the first one waits: its
        # cleanup leaves the first one's work files alone.
        second = DOWNLOADS + r"\second-setup.exe"
        self.session.place(self.installer, second)
        self.assertEqual(self.session.run(second, cwd=DOWNLOADS), e2e.EXIT_FINISHED)
        self.assertEqual(e2e.work_folders(self.session, self.temp), [first_folder])
        self.assertEqual((first_folder / "15.tmp").read_bytes(), ITEMS[0][1])
        self.answer(first_dialog, "Cancel")
        self.assertEqual(first.wait(timeout=60), EXIT_CANCELLED)
        self.assertFalse(self.work_folder_exists())

    def test_the_programs_own_file_is_held_while_it_runs(self):
        process, dialog, _ = self.start_waiting()
        _, opened = self.session.drive("openwrite", INSTALLER)
        self.assertFalse(opened[0]["opened"], "another program opened the running setup for writing")
        moved = INSTALLER + ".moved"
        _, renamed = self.session.drive("rename", INSTALLER, moved)
        self.assertFalse(renamed[0]["renamed"], "another program renamed the running setup")
        self.answer(dialog, "Cancel")
        self.assertEqual(process.wait(timeout=60), EXIT_CANCELLED)
        # The hold ends with the program.
        _, renamed = self.session.drive("rename", INSTALLER, moved)
        self.assertTrue(renamed[0]["renamed"])
        self.session.drive("rename", moved, INSTALLER)

    def test_the_work_folder_admits_no_other_users(self):
        process, dialog, folder = self.start_waiting()
        code, lines = self.session.drive("access", str(PureWindowsPath(self.temp) / folder.name))
        self.assertEqual(code, 0)
        token, entries = lines[0], lines[1:]
        # Wine's user is an administrator with a whole (elevated) token.
        print("\nWine's token: administrator %s, elevated %s" % (token["administrator"], token["elevated"]))
        self.assertTrue(token["administrator"])
        # Wine keeps no access lists of files: it reports what the folder's
        # Unix permissions allow, which must leave everybody else out.
        allowed = {token["user"], "S-1-5-32-544", "S-1-5-18"}
        sids = {e["sid"] for e in entries if e["allow"]}
        self.assertIn(token["user"], sids)
        self.assertLessEqual(sids, allowed)
        self.answer(dialog, "Cancel")
        self.assertEqual(process.wait(timeout=60), EXIT_CANCELLED)

    def test_planted_folder_and_junction_at_the_old_name_are_left_alone(self):
        self.place_installer(self.installer.read_bytes())
        victim = self.session.host_path(r"C:\victim")
        old = self.session.host_path(str(PureWindowsPath(self.temp) / OLD_WORK_FOLDER))
        cases = [("a folder (of a run that was killed, or planted)", old), ("a junction", victim)]
        for name, target in cases:
            with self.subTest(name):
                self.setUp()
                shutil.rmtree(victim, ignore_errors=True)
                target.mkdir(parents=True)
                for kind in (0, 15, 30):
                    (target / ("%d.tmp" % kind)).write_bytes(b"theirs")
                if target != old:
                    old.symlink_to(target, target_is_directory=True)
                code = self.session.run(INSTALLER, cwd=DOWNLOADS)
                self.assertEqual(code, e2e.EXIT_FINISHED)
                self.assertEqual(sorted(p.name for p in target.iterdir()), ["0.tmp", "15.tmp", "30.tmp"])
                for p in target.iterdir():
                    self.assertEqual(p.read_bytes(), b"theirs", p.name)
                self.assertEqual([p.name for p in e2e.work_folders(self.session, self.temp)], [OLD_WORK_FOLDER])
        self.setUp()
        shutil.rmtree(victim, ignore_errors=True)

    def test_valid_package_leaves_no_work_folder(self):
        self.place_installer(self.installer.read_bytes())
        code = self.session.run(INSTALLER, cwd=DOWNLOADS)
        self.assertEqual(code, e2e.EXIT_FINISHED)
        self.assertFalse(self.work_folder_exists())

    def test_damaged_packages_end_with_the_corrupt_message(self):
        good = self.installer.read_bytes()
        cases = [
            ("wrong signature", e2e.with_wrong_signature(good)),
            ("flipped bit in a chunk", e2e.with_flipped_chunk_bit(good)),
            ("truncated setup-data block", e2e.with_truncated_setup_block(good)),
            ("no package at all", e2e.without_package(good)),
        ]
        for name, data in cases:
            with self.subTest(name):
                self.setUp()
                self.place_installer(data)
                self.check_corrupt_exit(name.replace(" ", "-"))

    def check_corrupt_exit(self, shot_name):
        process = self.session.start(INSTALLER, cwd=DOWNLOADS)
        try:
            code, found = self.session.drive("wait", "--exe", INSTALLER_NAME, "--class", "#32770",
                                             "--visible", "--timeout", "20000")
            self.assertEqual(code, 0, "no message box appeared")
            box = found[0]
            self.session.screenshot(shot_name)
            self.assertEqual(box["text"], "Error")
            _, children = self.session.drive("children", str(box["hwnd"]))
            texts = [c["text"] for c in children if c["class"] == "Static" and c["text"]]
            self.assertEqual(texts, [e2e.CORRUPT_MESSAGE])
            buttons = [c["text"] for c in children if c["class"] == "Button"]
            self.assertEqual(buttons, ["OK"])
            self.assert_owned_by_application_window(box)
            # The work folder goes before the box is shown.
            self.assertFalse(self.work_folder_exists())
            code, _ = self.session.drive("press", str(box["hwnd"]), "OK")
            self.assertEqual(code, 0)
            self.assertEqual(process.wait(timeout=30), e2e.EXIT_CORRUPT)
        finally:
            if process.poll() is None:
                self.session.terminate(INSTALLER_NAME)
                process.wait(timeout=30)
        self.assertFalse(self.work_folder_exists())

    def assert_owned_by_application_window(self, box):
        _, windows = self.session.drive("windows", "--exe", INSTALLER_NAME,
                                        "--class", e2e.APPLICATION_WINDOW_CLASS)
        owners = [w for w in windows if w["pid"] == box["pid"]]
        self.assertEqual(len(owners), 1)
        owner = owners[0]
        self.assertEqual(box["owner"], owner["hwnd"])
        self.assertEqual(owner["text"], "*")
        self.assertFalse(owner["visible"])

    def test_test_mode_starts_the_builder_from_the_parent_folder_and_ends(self):
        # The program sits elsewhere; the builder is found from the current
        # folder, not from the program's own.
        program = r"C:\stub\setup.exe"
        self.session.place(e2e.SETUP_EXE, program)
        self.session.place(e2e.BUILDER_STAND_IN, r"C:\project\orvanta.exe")
        marker = self.session.host_path(r"C:\project\orvanta-ran.txt")
        if marker.exists():
            marker.unlink()
        code = self.session.run(program, "test", cwd=r"C:\project\output")
        self.assertEqual(code, e2e.EXIT_FINISHED)
        self.assertTrue(e2e.wait_for(marker.exists), "the builder did not run")
        note = e2e.wait_for(lambda: b"show:" in marker.read_bytes()) and marker.read_text()
        self.assertIn(r"current folder: C:\project\output", note)
        self.assertIn("show: 1", note)  # SW_SHOWNORMAL
        self.assertFalse(self.work_folder_exists(), "test mode made the work folder")


if __name__ == "__main__":
    unittest.main(verbosity=2)
