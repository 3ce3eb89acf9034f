"""The real setup.exe under Wine, from its start to the end this stage has:
a valid package's work files written and removed, every kind of damage
reported with the corrupt-package message box and exit code 2, and test
mode starting the builder."""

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


class StartupTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        e2e.require(e2e.SETUP_EXE, e2e.DRIVER_EXE, e2e.BUILDER_STAND_IN, e2e.PKGTOOL)
        cls.session = e2e.WineSession("startup")
        cls.addClassCleanup(cls.session.close)
        cls.host_dir = cls.session.dir / "host"
        cls.installer = e2e.build_installer(cls.host_dir, ITEMS, settings=e2e.NO_WIZARD_PAGES)
        cls.temp = cls.session.temp_folder()
        cls.work_folder = str(PureWindowsPath(cls.temp) / "$inst")

    def setUp(self):
        shutil.rmtree(self.session.host_path(self.work_folder), ignore_errors=True)

    def work_file(self, kind):
        return str(PureWindowsPath(self.work_folder) / ("%d.tmp" % kind))

    def work_folder_exists(self):
        return self.session.host_path(self.work_folder).exists()

    def place_installer(self, data):
        host = self.session.host_path(INSTALLER)
        host.parent.mkdir(parents=True, exist_ok=True)
        host.write_bytes(data)

    def test_valid_package_writes_its_work_files_and_removes_them(self):
        self.place_installer(self.installer.read_bytes())
        # Held open with full sharing from before the start, the work files
        # keep what the program wrote even after it deleted them.
        self.session.host_path(self.work_folder).mkdir(parents=True)
        watched = [self.work_file(kind) for kind in WORK_FILE_KINDS + [4]]
        probe = e2e.FileProbe(self.session, watched)
        try:
            code = self.session.run(INSTALLER, cwd=DOWNLOADS)
            contents = probe.dump()
        finally:
            probe.close()
        self.assertEqual(code, e2e.EXIT_FINISHED)
        for kind, content in ITEMS:
            if kind == 4:
                continue
            self.assertEqual(contents[self.work_file(kind)], content, "work file of kind %d" % kind)
        self.assertEqual(contents[self.work_file(4)], b"", "a bitmap item became a work file")
        # The program deleted every file; the probe's hold made the deletion
        # wait until now.
        remaining = list(self.session.host_path(self.work_folder).iterdir())
        self.assertEqual(remaining, [])

    def test_valid_package_leaves_no_work_folder(self):
        self.place_installer(self.installer.read_bytes())
        # Work files of a run that was killed are cleared along with ours.
        stale = self.session.host_path(self.work_folder)
        stale.mkdir(parents=True)
        for kind in (0, 17, 30):
            (stale / ("%d.tmp" % kind)).write_bytes(b"stale")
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
