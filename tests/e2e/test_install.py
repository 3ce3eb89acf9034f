"""Silent installations of packages made by the package tool, under Wine:
files in nested folders with their times and attributes, the per-file layout
over three disk files and the prompt for a missing one, the overwrite modes
against files placed beforehand, a damaged file-data block that changes
nothing, and the install log naming every file."""

import json
import os
import random
import shutil
import stat
import subprocess
import unittest
from pathlib import PureWindowsPath

import e2e_support as e2e

DOWNLOADS = r"C:\downloads"
LOG = r"C:\logs\install.log"
BOX_CLASS = "#32770"

# FILETIME ticks (100 ns) between 1601 and 1970.
EPOCH_TICKS = 116444736000000000
TIME = 133604118152500000  # 2024-05-17 09:30:15.250 UTC
EXIT_CANCELLED = 1
EXIT_ITEMS_FAILED = 4

ATTRIBUTE_READONLY = 0x1
ATTRIBUTE_HIDDEN = 0x2


def noise(count, seed):
    return random.Random(seed).randbytes(count)


def unix_ns(filetime):
    return (filetime - EPOCH_TICKS) * 100


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        e2e.require(e2e.SETUP_EXE, e2e.DRIVER_EXE, e2e.PKGTOOL)
        cls.session = e2e.WineSession("install")
        cls.addClassCleanup(cls.session.close)
        cls.host_dir = cls.session.dir / "host"
        cls.builds = 0

    # Installers.
    def build(self, manifest, sources):
        """Builds an installer (and its disk files) from a manifest and
        {source name: bytes}; returns the host folder holding them."""
        InstallTest.builds += 1
        folder = self.host_dir / ("build%d" % self.builds)
        shutil.rmtree(folder, ignore_errors=True)
        (folder / "out").mkdir(parents=True)
        for name, content in sources.items():
            (folder / name).write_bytes(content)
        whole = {"product": "E2E Install", "settings": {"56": 0}}
        whole.update(manifest)
        whole["settings"] = dict({"56": 0}, **manifest.get("settings", {}))
        (folder / "manifest.json").write_text(json.dumps(whole))
        subprocess.run([str(e2e.PKGTOOL), "build", str(folder / "manifest.json"), str(e2e.SETUP_EXE),
                        str(folder / "out" / "setup.exe")], check=True, capture_output=True)
        return folder / "out"

    def place(self, out, name):
        """Copies the installer and its disk files into a folder of their own
        in the prefix; returns the installer's Windows path."""
        windows_folder = DOWNLOADS + "\\" + name
        target = self.session.host_path(windows_folder)
        shutil.rmtree(target, ignore_errors=True)
        target.mkdir(parents=True)
        for file in out.iterdir():
            shutil.copyfile(file, target / file.name)
        return windows_folder + r"\setup.exe"

    def fresh_log(self):
        log = self.session.host_path(LOG)
        log.parent.mkdir(parents=True, exist_ok=True)
        if log.exists():
            log.unlink()

    def install(self, installer, *arguments):
        """Runs a silent installation to its end; returns the exit code."""
        self.fresh_log()
        folder = str(PureWindowsPath(installer).parent)
        return self.session.run(installer, "/S", "/LOG=" + LOG, *arguments, cwd=folder, timeout=120)

    def start(self, installer, *arguments):
        """Starts a silent installation that will show a message box."""
        self.fresh_log()
        folder = str(PureWindowsPath(installer).parent)
        process = self.session.start(installer, "/S", "/LOG=" + LOG, *arguments, cwd=folder)
        self.addCleanup(self.end, process)
        return process

    def end(self, process):
        self.session.end(process, "setup.exe")

    def log(self):
        return self.session.read_text(LOG)

    # The installed files as seen from Linux.
    def host(self, windows_path):
        return self.session.host_path(windows_path)

    def content(self, windows_path):
        return self.host(windows_path).read_bytes()

    def read_only(self, windows_path):
        return not (self.host(windows_path).stat().st_mode & stat.S_IWUSR)

    def dos_attributes(self, windows_path):
        """The attribute bits Wine keeps beside the Unix mode (hidden, system)."""
        try:
            value = os.getxattr(self.host(windows_path), "user.DOSATTRIB").rstrip(b"\0")
        except OSError:
            return 0
        return int(value, 16) if value.startswith(b"0x") else int(value)

    def snapshot(self, windows_folder):
        """{relative path: (bytes, mtime ns, mode)} of every file under a folder."""
        root = self.host(windows_folder)
        found = {}
        for path in sorted(root.rglob("*")):
            if path.is_file():
                status = path.stat()
                found[str(path.relative_to(root))] = (path.read_bytes(), status.st_mtime_ns, status.st_mode)
        return found

    def existing(self, windows_path, content, filetime=None, read_only=False):
        path = self.host(windows_path)
        path.parent.mkdir(parents=True, exist_ok=True)
        if path.exists():
            path.chmod(0o644)
        path.write_bytes(content)
        if filetime is not None:
            ns = unix_ns(filetime)
            os.utime(path, ns=(ns, ns))
        if read_only:
            path.chmod(0o444)

    # Message boxes.
    def box(self, timeout=30000):
        code, found = self.session.drive("wait", "--exe", "setup.exe", "--class", BOX_CLASS, "--visible",
                                         "--timeout", str(timeout))
        self.assertEqual(code, 0, "no message box appeared")
        box = found[0]
        children = self.session.drive("children", str(box["hwnd"]))[1]
        texts = [c["text"] for c in children if c["class"] == "Static" and c["text"]]
        return box, texts

    def press(self, box, button):
        code, _ = self.session.drive("press", str(box["hwnd"]), button)
        self.assertEqual(code, 0)
        self.session.drive("gone", str(box["hwnd"]))

    # The tests.
    def test_nested_folders_times_and_attributes(self):
        target = r"C:\E2E\Nested App"
        sources = {"a.txt": b"alpha\r\n", "deep.bin": noise(70000, 1), "ro.txt": b"read only",
                   "hidden.txt": b"hidden", "empty.dat": b""}
        out = self.build({
            "settings": {"58": target},
            "files": [
                {"source": "a.txt", "target": "@$&%04\\a.txt", "time": "2024-03-01T09:00:00Z"},
                {"source": "deep.bin", "target": "@$&%04\\one\\two\\three\\deep.bin", "time": TIME},
                {"source": "ro.txt", "target": "@$&%04\\one\\ro.txt", "time": TIME, "attributes": 33},
                {"source": "hidden.txt", "target": "@$&%04\\one\\two\\hidden.txt", "time": TIME,
                 "attributes": 34},
                {"source": "empty.dat", "target": "@$&%04\\empty.dat", "time": TIME},
            ]}, sources)
        installer = self.place(out, "nested")
        self.assertEqual(self.install(installer), e2e.EXIT_FINISHED, self.log())
        self.assertEqual(self.content(target + r"\a.txt"), sources["a.txt"])
        self.assertEqual(self.content(target + r"\one\two\three\deep.bin"), sources["deep.bin"])
        self.assertEqual(self.content(target + r"\empty.dat"), b"")
        self.assertEqual(self.host(target + r"\a.txt").stat().st_mtime_ns,
                         unix_ns(EPOCH_TICKS + 1709283600 * 10 ** 7))
        self.assertEqual(self.host(target + r"\one\two\three\deep.bin").stat().st_mtime_ns, unix_ns(TIME))
        self.assertEqual(self.host(target + r"\empty.dat").stat().st_mtime_ns, unix_ns(TIME))
        self.assertTrue(self.read_only(target + r"\one\ro.txt"))
        self.assertFalse(self.read_only(target + r"\a.txt"))
        self.assertTrue(self.dos_attributes(target + r"\one\two\hidden.txt") & ATTRIBUTE_HIDDEN)
        names = sorted(p.name for p in self.host(target).rglob("*"))
        self.assertEqual(names, sorted(["a.txt", "one", "two", "three", "deep.bin", "ro.txt", "hidden.txt",
                                        "empty.dat"]), "no temporary file is left")
        log = self.log()
        for name in ("a.txt", "deep.bin", "ro.txt", "hidden.txt", "empty.dat"):
            self.assertRegex(log, r'file \d+ "[^"]*\\%s": new file, written' % name.replace(".", r"\."))

    def test_per_file_layout_over_three_disks(self):
        sources = {"f%d.bin" % i: noise(30000 + 1000 * i, 10 + i) for i in range(4)}
        target = r"C:\E2E\Disks"
        manifest = {
            "settings": {"58": target},
            "layout": "per-file",
            "disks": [40000, 40000],
            "files": [{"source": name, "target": "@$&%04\\" + name, "time": TIME} for name in sources],
        }
        out = self.build(manifest, sources)
        self.assertEqual(sorted(p.name for p in out.iterdir()), ["disk2.pak", "disk3.pak", "setup.exe"])
        installer = self.place(out, "disks")
        self.assertEqual(self.install(installer), e2e.EXIT_FINISHED, self.log())
        for name, content in sources.items():
            self.assertEqual(self.content(target + "\\" + name), content, name)

    def test_a_missing_disk_is_asked_for_again_until_it_is_there(self):
        sources = {"f%d.bin" % i: noise(30000, 20 + i) for i in range(3)}
        target = r"C:\E2E\Prompt"
        out = self.build({
            "settings": {"58": target, "65": "Prompt Test Installation"},
            "layout": "per-file",
            "disks": [25000, 40000],
            "files": [{"source": name, "target": "@$&%04\\" + name, "time": TIME} for name in sources],
        }, sources)
        installer = self.place(out, "prompt")
        disk3 = self.host(DOWNLOADS + r"\prompt\disk3.pak")
        held = disk3.read_bytes()
        disk3.unlink()
        process = self.start(installer)
        box, texts = self.box()
        self.session.screenshot("insert-disk")
        self.assertEqual(box["text"], "Prompt Test Installation")
        self.assertTrue(texts and texts[0].endswith("3"), texts)
        self.press(box, "OK")
        again, again_texts = self.box()
        self.assertEqual(again_texts, texts, "OK without the disk asks for the same disk again")
        disk3.write_bytes(held)
        self.press(again, "OK")
        self.assertEqual(process.wait(timeout=60), e2e.EXIT_FINISHED)
        for name, content in sources.items():
            self.assertEqual(self.content(target + "\\" + name), content, name)

    def test_cancelling_the_disk_prompt_ends_with_1(self):
        sources = {"f%d.bin" % i: noise(30000, 30 + i) for i in range(3)}
        target = r"C:\E2E\Cancel"
        out = self.build({
            "settings": {"58": target},
            "layout": "per-file",
            "disks": [25000, 40000],
            "files": [{"source": name, "target": "@$&%04\\" + name, "time": TIME} for name in sources],
        }, sources)
        installer = self.place(out, "cancel")
        self.host(DOWNLOADS + r"\cancel\disk3.pak").unlink()
        process = self.start(installer)
        box, _ = self.box()
        self.press(box, "Cancel")
        confirm, _ = self.box()
        self.press(confirm, "OK")
        self.assertEqual(process.wait(timeout=60), EXIT_CANCELLED)
        self.assertFalse(self.host(target + r"\f2.bin").exists())
        leftovers = [p.name for p in self.host(target).iterdir() if p.name.startswith("~")]
        self.assertEqual(leftovers, [])

    def test_overwrite_modes_against_files_already_there(self):
        target = r"C:\E2E\Modes"
        cases = [  # name, mode, existing time relative to TIME (ticks), read-only, replaced
            ("keep.txt", 0, -10 ** 7, False, False),
            ("always.txt", 1, 10 ** 9, False, True),
            ("newer.txt", 2, -10 ** 7, False, True),
            ("older.txt", 2, 10 ** 7, False, False),
            ("same-ms.txt", 2, 4000, False, False),
            ("readonly.txt", 1, 0, True, True),
            ("unknown.txt", 9, -10 ** 9, False, False),
        ]
        for name, _, offset, read_only, _ in cases:
            self.existing(target + "\\" + name, b"old " + name.encode(), TIME + offset, read_only)
        sources = {name: b"new " + name.encode() for name, *_ in cases}
        out = self.build({
            "settings": {"58": target},
            "files": [{"source": name, "target": "@$&%04\\" + name, "overwrite": mode, "time": TIME}
                      for name, mode, *_ in cases],
        }, sources)
        self.assertEqual(self.install(self.place(out, "modes")), e2e.EXIT_FINISHED, self.log())
        for name, _, offset, read_only, replaced in cases:
            path = target + "\\" + name
            self.assertEqual(self.content(path), (b"new " if replaced else b"old ") + name.encode(), name)
            expected_time = TIME if replaced else TIME + offset
            self.assertEqual(self.host(path).stat().st_mtime_ns, unix_ns(expected_time), name)
            self.assertEqual(self.read_only(path), read_only and not replaced, name)

    def test_a_damaged_file_data_block_changes_nothing(self):
        target = r"C:\E2E\Damaged"
        self.existing(target + r"\a.txt", b"old a", TIME - 10 ** 7)
        self.existing(target + r"\keep\b.txt", b"old b", TIME - 10 ** 7, read_only=True)
        before = self.snapshot(target)
        sources = {"a.txt": b"new a", "b.txt": b"new b", "big.bin": noise(400000, 5)}
        out = self.build({
            "settings": {"58": target},
            "files": [{"source": "a.txt", "target": "@$&%04\\a.txt", "time": TIME},
                      {"source": "b.txt", "target": "@$&%04\\keep\\b.txt", "time": TIME},
                      {"source": "big.bin", "target": "@$&%04\\new\\big.bin", "time": TIME}],
        }, sources)
        data = bytearray((out / "setup.exe").read_bytes())
        file_offset, file_size = e2e.trailer(data)[4:6]
        data[file_offset + file_size - 64] ^= 0x20  # the last chunk, far behind the small files
        (out / "setup.exe").write_bytes(bytes(data))
        installer = self.place(out, "damaged")
        process = self.start(installer)
        box, texts = self.box()
        self.assertEqual(texts, [e2e.CORRUPT_MESSAGE])
        self.press(box, "OK")
        self.assertEqual(process.wait(timeout=60), e2e.EXIT_CORRUPT)
        self.assertEqual(self.snapshot(target), before, "every file byte-identical, nothing added")
        self.assertIn("file data check: chunk CRC mismatch", self.log())

    def test_a_file_that_cannot_be_written_ends_with_4_and_the_log_names_it(self):
        target = r"C:\E2E\Failing"
        # A folder where the file should go: the file cannot replace it.
        self.host(target + r"\blocked.txt").mkdir(parents=True, exist_ok=True)
        out = self.build({
            "settings": {"58": target},
            "files": [{"source": "blocked.txt", "target": "@$&%04\\blocked.txt", "time": TIME},
                      {"source": "fine.txt", "target": "@$&%04\\fine.txt", "time": TIME}],
        }, {"blocked.txt": b"blocked", "fine.txt": b"fine"})
        self.assertEqual(self.install(self.place(out, "failing")), EXIT_ITEMS_FAILED)
        self.assertEqual(self.content(target + r"\fine.txt"), b"fine")
        self.assertTrue(self.host(target + r"\blocked.txt").is_dir())
        self.assertRegex(self.log(), r'file 1 "[^"]*\\blocked\.txt": new file, FAILED')


if __name__ == "__main__":
    unittest.main(verbosity=2)
