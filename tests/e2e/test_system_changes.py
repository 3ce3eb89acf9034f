"""A silent installation under Wine that makes every kind of system change a
package can describe, checked from Linux: registry values of every type in
system.reg and user.reg, INI files, shortcut files read back through the
shell's link object, fonts in the Fonts key, components that register, crash
and export nothing, commands before and after the files with and without
waiting, the uninstall log byte for byte and the uninstaller's trailer. The
finish actions and the restart run through the end step on the real system in
a prefix of their own."""

import json
import shutil
import subprocess
import unittest
from pathlib import PureWindowsPath

import e2e_support as e2e
import system_support as sys_e2e

INSTALLER = r"C:\downloads\system-setup.exe"
DOWNLOADS = r"C:\downloads"
DEST = r"C:\Program Files\Orvanta E2E"
TOOLS = r"C:\e2e-tools"
LOG = r"C:\system-install.log"
VALUES = r"Software\Orvanta E2E\Values"
FONTS_KEY = r"Software\Microsoft\Windows NT\CurrentVersion\Fonts"
UNINSTALLER_STAND_IN = b"MZ" + b"uninstaller stand-in " * 40
MESSAGES = ["M%d text" % m for m in range(1, 88)]

# Settings the uninstall log copies as they are stored.
COPIED = {60: "13533795", 64: "S64", 66: "1", 68: "S68", 69: "171", 70: "16777215", 71: "1", 72: "8",
          73: "178", 74: "https://example.com/uninstall", 75: "E2E Uninstall", 78: "26", 80: "5", 81: "20",
          97: "Orvanta E2E", 108: "S108"}


def manifest(sources):
    """The package: every kind of system change. sources maps a file's name in
    the package folder to where it comes from."""
    files = [{"source": name, "target": target, "time": "2024-03-01T09:00:00Z"} for name, target in (
        ("orvmarker.exe", "@$&%04\\orvmarker.exe"),
        ("registers.dll", "@$&%04\\registers.dll"),
        ("crashes.dll", "@$&%04\\crashes.dll"),
        ("noexport.dll", "@$&%04\\noexport.dll"),
        ("font.ttf", "@$&%04\\e2e-font.ttf"),
        ("font2.ttf", "@$&%15\\orv-e2e.ttf"),
        ("Uninstall.exe", "@$&%04\\Uninstall.exe"))]
    settings = {str(k): v for k, v in COPIED.items()}
    settings.update({"58": "@$&%01\\Orvanta E2E", "91": "@$&%04\\Uninstall.exe", "92": "@$&%04\\Uninstall.ini",
                     "56": 1, "49": 1, "86": 1, "106": "Orvanta E2E\\Tools", "27": "(c) E2E @$&%04"})
    marker = "@$&%04\\orvmarker.exe"
    return {
        "product": "Orvanta E2E",
        "settings": settings,
        "items": [{"kind": 4, "source": "header.bmp"}],
        "files": files,
        "folders": [{"path": "@$&%04\\Data", "uninstall": 1}, {"path": "@$&%04\\Cache", "uninstall": 0}],
        "registry": [
            {"root": 1, "key": VALUES, "value_name": "Text", "data": "@$&%04", "type": 0, "uninstall": 1},
            {"root": 1, "key": VALUES, "value_name": "", "data": "default text", "type": 0, "uninstall": 0},
            {"root": 1, "key": VALUES, "value_name": "Binary", "data": "0a1B2", "type": 1, "uninstall": 0},
            {"root": 1, "key": VALUES, "value_name": "EmptyBinary", "data": "", "type": 1, "uninstall": 0},
            {"root": 1, "key": VALUES, "value_name": "MinusOne", "data": "-1", "type": 2, "uninstall": 0},
            {"root": 1, "key": VALUES, "value_name": "Digits", "data": "12abc", "type": 2, "uninstall": 0},
            {"root": 1, "key": VALUES, "value_name": "Kept", "data": "new", "type": 0, "overwrite": 0,
             "uninstall": 0},
            {"root": 1, "key": VALUES, "value_name": "Replaced", "data": "new", "type": 0, "overwrite": 1,
             "uninstall": 0},
            {"root": 1, "key": "Software\\Orvanta E2E\\KeyOnly", "value_name": "V", "data": "x", "type": 5,
             "uninstall": 0},
            {"root": 2, "key": "Software\\Orvanta E2E", "value_name": "Machine", "data": "yes", "uninstall": 1},
            {"root": 0, "key": ".orve2e", "value_name": "", "data": "OrvantaE2E.Document", "uninstall": 1},
        ],
        "uninstall_keys": [{"root": 1, "key": "Software\\Orvanta E2E\\Settings", "value_name": ""}],
        "fonts": [
            {"name": "Orvanta E2E Sans (TrueType)", "file": "@$&%04\\e2e-font.ttf"},
            {"name": "Orvanta E2E Folder (TrueType)", "file": "@$&%15\\orv-e2e.ttf"},
            {"name": "Orvanta E2E Missing (TrueType)", "file": "@$&%04\\missing.ttf"},
        ],
        "shortcuts": [
            {"location": 0, "name": "E2E Marker.lnk", "target": marker, "arguments": "C:\\shortcut.txt 0",
             "description": "Runs the marker", "icon_file": marker, "icon_index": 3},
            {"location": 1, "name": "E2E Marker.lnk", "target": marker, "working_folder": "@$&%05\\"},
            {"location": 2, "name": "E2E Start.lnk", "target": marker},
            {"location": 3, "name": "E2E Quick.lnk", "target": marker},
            {"location": 4, "name": "@$&%04\\Links\\E2E Full.lnk", "target": marker, "icon_index": 5},
        ],
        "commands": [
            {"file": TOOLS + "\\orvmarker.exe", "parameters": "C:\\before.txt 0 \"%s\\orvmarker.exe\"" % DEST,
             "show": 1, "timing": 0, "wait": 1},
            {"file": marker, "parameters": "C:\\after-wait.txt 1500", "show": 0, "timing": 1, "wait": 1},
            {"file": marker, "parameters": "C:\\after-nowait.txt 0", "show": 1, "timing": 1, "wait": 0},
            {"file": marker, "parameters": "C:\\never.txt 0", "show": 1, "timing": 2, "wait": 1},
        ],
        "uninstall_commands": [
            {"file": "@$&%04\\orvmarker.exe", "parameters": "/stop", "show": 0, "timing": 0, "wait": 1},
            {"file": "@$&%04\\orvmarker.exe", "parameters": "/cleanup", "show": 1, "timing": 1, "wait": 0},
        ],
        "ini": [
            {"file": "@$&%04\\e2e.ini", "section": "Paths", "key": "Home", "value": "@$&%04", "uninstall": 1},
            {"file": "@$&%04\\e2e.ini", "section": "Paths", "key": "Empty", "value": "", "uninstall": 0},
            {"file": "@$&%02\\orve2e.ini", "section": "Kept", "key": "Value", "value": "new", "overwrite": 0,
             "uninstall": 1},
            {"file": "@$&%02\\orve2e.ini", "section": "Kept", "key": "Blank", "value": "filled", "overwrite": 0,
             "uninstall": 0},
            {"file": "@$&%04\\Config\\Deep\\e2e.ini", "section": "S", "key": "K", "value": "V", "uninstall": 0},
        ],
        "extra_uninstall": [{"code": "1", "path": "@$&%04\\*.log"}],
        "components": [
            {"path": "@$&%04\\registers.dll", "uninstall": 1},
            {"path": "@$&%04\\noexport.dll", "uninstall": 0},
            {"path": "@$&%04\\crashes.dll", "uninstall": 1},
        ],
        "languages": [{"name": "English", "langid": 1033, "messages": MESSAGES}],
    }


def reg(session, *args):
    """Runs Wine's reg tool quietly; returns its exit code."""
    return session.start("reg", *args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).wait(timeout=60)


class SystemChangesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        e2e.require(e2e.SETUP_EXE, e2e.DRIVER_EXE, e2e.PKGTOOL, sys_e2e.LINK_PROBE, sys_e2e.MARKER,
                    *sys_e2e.COMPONENTS.values())
        cls.session = e2e.WineSession("system-changes")
        cls.addClassCleanup(cls.session.close)
        cls.header = sys_e2e.small_bmp()
        cls.installer = cls.build()
        code, lines = cls.probe("folders")
        cls.folders = {int(k): v for k, v in lines[0].items()}
        cls.temp = cls.session.temp_folder()
        cls.prepare_machine()
        cls.code = cls.session.run(INSTALLER, "/S", "/LOG=" + LOG, cwd=DOWNLOADS, timeout=180)
        e2e.wait_for(lambda: cls.session.host_path(r"C:\after-nowait.txt").exists(), timeout=20)
        code, cls.links = cls.probe(*cls.link_paths())
        # Ending the wineserver writes the registry files.
        cls.session.close()
        cls.machine = sys_e2e.read_registry(cls.session.prefix / "system.reg")
        cls.user = sys_e2e.read_registry(cls.session.prefix / "user.reg")

    @classmethod
    def build(cls):
        folder = cls.session.dir / "package"
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        copies = {"orvmarker.exe": sys_e2e.MARKER, "font.ttf": sys_e2e.FONTS[0], "font2.ttf": sys_e2e.FONTS[1]}
        copies.update({kind + ".dll": path for kind, path in sys_e2e.COMPONENTS.items()})
        for name, source in copies.items():
            shutil.copyfile(source, folder / name)
        (folder / "Uninstall.exe").write_bytes(UNINSTALLER_STAND_IN)
        (folder / "header.bmp").write_bytes(cls.header)
        (folder / "manifest.json").write_text(json.dumps(manifest(copies)))
        output = folder / "installer.exe"
        subprocess.run([str(e2e.PKGTOOL), "build", str(folder / "manifest.json"), str(e2e.SETUP_EXE), str(output)],
                       check=True, capture_output=True)
        return output

    @classmethod
    def probe(cls, *args):
        with open(cls.session.dir / "probe.out", "w+") as output:
            subprocess.run([str(e2e.WINE_SH), "exec", str(cls.session.dir), str(sys_e2e.LINK_PROBE), *args],
                           stdout=output, stderr=subprocess.DEVNULL, timeout=60, check=False)
            output.seek(0)
            return 0, [json.loads(line) for line in output if line.startswith("{")]

    @classmethod
    def prepare_machine(cls):
        cls.session.place(cls.installer, INSTALLER)
        cls.session.place(sys_e2e.MARKER, TOOLS + r"\orvmarker.exe")
        cls.session.host_path(cls.quick_launch()).mkdir(parents=True, exist_ok=True)
        windows_ini = cls.session.host_path(r"C:\windows\orve2e.ini")
        windows_ini.write_bytes(b"[Kept]\r\nValue=old\r\nBlank=\r\n")
        for name in ("Kept", "Replaced"):
            cls.reg("add", "HKCU\\" + VALUES, "/v", name, "/d", "old", "/f")

    @classmethod
    def reg(cls, *args):
        return reg(cls.session, *args)

    @classmethod
    def quick_launch(cls):
        return cls.folders[26] + r"\Microsoft\Internet Explorer\Quick Launch"

    @classmethod
    def link_paths(cls):
        return [cls.folders[2] + r"\Orvanta E2E\Tools\E2E Marker.lnk", cls.folders[0] + r"\E2E Marker.lnk",
                cls.folders[11] + r"\E2E Start.lnk", cls.quick_launch() + r"\E2E Quick.lnk",
                DEST + r"\Links\E2E Full.lnk"]

    def host(self, path):
        return self.session.host_path(path)

    def text(self, path):
        return self.host(path).read_bytes().decode("cp1252")

    # The run.
    def test_failed_items_give_exit_code_four_and_the_log_names_them(self):
        self.assertEqual(self.code, sys_e2e.EXIT_ITEMS_FAILED)
        log = self.text(LOG)
        self.assertIn("exports no DllRegisterServer", log)
        self.assertIn("ended abnormally (0xC0000005)", log)
        self.assertIn("missing.ttf\": FAILED: the file is missing", log)
        self.assertIn("installation finished: 3 items failed", log)

    # Registry.
    def test_registry_values_of_every_type(self):
        value = lambda name: sys_e2e.registry_value(self.user, VALUES, name)
        self.assertEqual(value("Text"), ("sz", DEST))
        self.assertEqual(value(""), ("sz", "default text"))
        self.assertEqual(value("Binary"), ("binary", bytes([0x0A, 0x1B])))
        self.assertEqual(value("EmptyBinary"), ("binary", b""))
        self.assertEqual(value("MinusOne"), ("dword", 0xFFFFFFFF))
        self.assertEqual(value("Digits"), ("dword", 12))
        self.assertEqual(value("Kept"), ("sz", "old"))
        self.assertEqual(value("Replaced"), ("sz", "new"))
        self.assertIn(r"SOFTWARE\ORVANTA E2E\KEYONLY", self.user)
        self.assertEqual(self.user[r"SOFTWARE\ORVANTA E2E\KEYONLY"], {})
        self.assertEqual(sys_e2e.registry_value(self.machine, r"Software\Orvanta E2E", "Machine"), ("sz", "yes"))
        self.assertEqual(sys_e2e.registry_value(self.machine, r"Software\Classes\.orve2e", ""),
                         ("sz", "OrvantaE2E.Document"))

    # INI entries.
    def test_ini_files(self):
        self.assertEqual(self.text(DEST + r"\e2e.ini"), "[Paths]\r\nHome=%s\r\nEmpty=\r\n" % DEST)
        windows_ini = self.text(r"C:\windows\orve2e.ini")
        self.assertIn("Value=old\r\n", windows_ini)
        self.assertIn("Blank=filled\r\n", windows_ini)
        self.assertIn("K=V", self.text(DEST + r"\Config\Deep\e2e.ini"))

    # Shortcuts.
    def test_shortcuts_read_back_through_the_link_object(self):
        marker = DEST + r"\orvmarker.exe"
        links = {PureWindowsPath(link["path"]): link for link in self.links}
        paths = [PureWindowsPath(path) for path in self.link_paths()]
        for path in paths:
            self.assertTrue(links[path]["loaded"], str(path))
            self.assertEqual(links[path]["target"].lower(), marker.lower(), str(path))
        start_menu = links[paths[0]]
        self.assertEqual(start_menu["arguments"], r"C:\shortcut.txt 0")
        self.assertEqual(start_menu["description"], "Runs the marker")
        self.assertEqual(start_menu["folder"], DEST)
        self.assertEqual((start_menu["icon"], start_menu["index"]), (marker, 3))
        desktop = links[paths[1]]
        self.assertEqual(desktop["folder"], self.temp.rstrip("\\"))
        self.assertEqual(desktop["icon"], "", "an empty icon file sets no icon")
        full = links[paths[4]]
        self.assertEqual(full["icon"], "", "an icon index without an icon file sets nothing")

    # Fonts.
    def test_fonts_in_the_fonts_key(self):
        font = lambda name: sys_e2e.registry_value(self.machine, FONTS_KEY, name)
        self.assertEqual(font("Orvanta E2E Sans (TrueType)"), ("sz", DEST + r"\e2e-font.ttf"))
        self.assertEqual(font("Orvanta E2E Folder (TrueType)"), ("sz", "orv-e2e.ttf"))
        self.assertIsNone(font("Orvanta E2E Missing (TrueType)"))
        log = self.text(LOG)
        self.assertIn('recorded as "%s\\e2e-font.ttf": written, loaded' % DEST, log)
        self.assertIn('recorded as "orv-e2e.ttf": written, loaded', log)

    # Components.
    def test_components_register_in_a_child_and_a_crash_takes_only_itself_down(self):
        self.assertTrue(self.host(DEST + r"\registers.dll.registered").exists())
        self.assertEqual(sys_e2e.registry_value(self.user, r"Software\Orvanta E2E\Components", DEST + r"\registers.dll"),
                         ("sz", "registered"))
        self.assertFalse(self.host(DEST + r"\crashes.dll.registered").exists())
        self.assertFalse(self.host(DEST + r"\noexport.dll.registered").exists())
        # Everything after the crash still happened.
        self.assertTrue(self.host(r"C:\after-wait.txt").exists())

    # Commands.
    def test_commands_before_and_after_with_and_without_waiting(self):
        before = self.text(r"C:\before.txt")
        self.assertIn("probe: missing", before, "the command before installation ran before the files")
        self.assertIn("folder: %s" % TOOLS, before)
        self.assertTrue(self.host(r"C:\after-wait.txt").exists(), "waited for before the setup ended")
        self.assertTrue(self.host(r"C:\after-nowait.txt").exists())
        self.assertFalse(self.host(r"C:\never.txt").exists())

    # The uninstall log and the trailer.
    def test_uninstall_log_byte_for_byte(self):
        def d(name):
            return DEST + "\\" + name
        fonts_folder = self.folders[20]
        files = [d("orvmarker.exe"), d("registers.dll"), d("crashes.dll"), d("noexport.dll"), d("e2e-font.ttf"),
                 fonts_folder + r"\orv-e2e.ttf", d("Uninstall.exe")] + self.link_paths()
        messages = {m: MESSAGES[m - 1] for m in range(1, 88)}
        summary = [messages[m] for m in (63, 64, 65, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 24, 25, 41)]
        summary += ["(c) E2E " + DEST, DEST + "\\"]
        summary += [COPIED[s] if s != 49 else "1" for s in (60, 70, 71, 81, 80, 75, 64, 97, 108, 68, 74)]
        summary += [messages[81], "1", COPIED[66], "", "", "", ""]
        expected = sys_e2e.expected_uninstall_log(
            files=files,
            folders=[(d("Data"), 1), (d("Cache"), 0)],
            extra=[("1", d("*.log"))],
            components=[(d("registers.dll"), 1), (d("noexport.dll"), 0), (d("crashes.dll"), 1)],
            ini=[(d("e2e.ini"), "Paths", "Home", 1), (d("e2e.ini"), "Paths", "Empty", 0),
                 (r"C:\windows\orve2e.ini", "Kept", "Value", 1), (r"C:\windows\orve2e.ini", "Kept", "Blank", 0),
                 (d(r"Config\Deep\e2e.ini"), "S", "K", 0)],
            registry=[(1, VALUES, "Text", 1), (1, VALUES, "", 0), (2, r"Software\Orvanta E2E", "Machine", 1),
                      (0, ".orve2e", "", 1)],
            uninstall_keys=[(1, r"Software\Orvanta E2E\Settings", "")],
            uninstall_commands=[(d("orvmarker.exe"), "/stop", 0, 0, 1), (d("orvmarker.exe"), "/cleanup", 1, 1, 0)],
            fonts=[("Orvanta E2E Sans (TrueType)", d("e2e-font.ttf")),
                   ("Orvanta E2E Folder (TrueType)", fonts_folder + r"\orv-e2e.ttf"),
                   ("Orvanta E2E Missing (TrueType)", d("missing.ttf"))],
            summary_texts=summary,
            settings={s: COPIED[s] for s in (69, 72, 73, 78)})
        actual = self.host(d("Uninstall.ini")).read_bytes()
        self.assertEqual(actual.decode("cp1252").split("\r\n"), expected.decode("cp1252").split("\r\n"))
        self.assertEqual(actual, expected)

    def test_trailer_at_the_end_of_the_uninstaller(self):
        data = self.host(DEST + r"\Uninstall.exe").read_bytes()
        image, path, before = sys_e2e.trailer_of(data)
        self.assertEqual(before, UNINSTALLER_STAND_IN)
        self.assertEqual(image, self.header)
        self.assertEqual(path, DEST + r"\Uninstall.ini")


class EndStepTest(unittest.TestCase):
    """The end step on the real system, in a prefix of its own, since Wine
    answers the forced restart by ending every program of the prefix."""

    @classmethod
    def setUpClass(cls):
        e2e.require(sys_e2e.END_STEP, sys_e2e.MARKER)
        cls.session = e2e.WineSession("end-step")
        cls.addClassCleanup(cls.session.close)
        cls.session.place(sys_e2e.MARKER, r"C:\Program Files\Launch Me\orvmarker.exe")

    def test_launch_then_restart_reaches_exit_windows(self):
        launch = r"C:\Program Files\Launch Me\orvmarker.exe"
        # A program the restart must end, since the whole session goes down.
        sleeper = self.session.start(sys_e2e.MARKER, r"C:\sleeper.txt", "600000")
        self.session.run(sys_e2e.END_STEP, r"C:\end-step.log", "launch=" + launch, "restart", timeout=60)
        self.assertTrue(e2e.wait_for(lambda: self.session.host_path(r"C:\end-step.log").exists(), timeout=10))
        log = self.session.host_path(r"C:\end-step.log").read_text(encoding="cp1252")
        self.assertIn('finish: launch "%s": started' % launch, log)
        self.assertIn("finish: shutdown privilege enabled", log)
        self.assertIn("finish: restart requested", log)
        self.assertNotIn("restart refused", log)
        self.assertIsNotNone(sleeper.wait(timeout=60), "the restart ended the programs of the prefix")
        self.assertFalse(self.session.host_path(r"C:\sleeper.txt").exists())

    def test_launch_of_a_path_with_blanks_starts_that_program_and_not_a_shorter_one(self):
        folder = r"C:\Program Files\Launch Me"
        launch = folder + r"\orvmarker.exe"
        # Read word by word, the path would first name C:\Program.exe.
        self.session.place(sys_e2e.MARKER, r"C:\Program.exe")
        self.session.run(sys_e2e.END_STEP, r"C:\launch.log", "launch=" + launch, timeout=60)
        started = self.session.host_path(folder + r"\orvmarker-started.txt")
        self.assertTrue(e2e.wait_for(started.exists, timeout=20), "started in its own folder")
        self.assertEqual(started.read_text(encoding="cp1252").lower(), launch.lower())
        self.assertFalse(self.session.host_path(r"C:\orvmarker-started.txt").exists())
        log = self.session.host_path(r"C:\launch.log").read_text(encoding="cp1252")
        self.assertIn('finish: launch "%s": started' % launch, log)
        self.assertNotIn("restart", log)

    def test_a_document_is_opened_with_its_program(self):
        document = r"C:\docs\readme.orvdoc"
        opened = r"C:\docs\opened.txt"
        self.session.host_path(r"C:\docs").mkdir(parents=True, exist_ok=True)
        self.session.host_path(document).write_bytes(b"text")
        # The document type opens with the marker, which notes the document.
        command = '"C:\\Program Files\\Launch Me\\orvmarker.exe" "%s" 0 "%%1"' % opened
        for args in (["HKCR\\.orvdoc", "/ve", "/d", "OrvDoc", "/f"],
                     ["HKCR\\OrvDoc\\shell\\open\\command", "/ve", "/d", command, "/f"]):
            reg(self.session, "add", *args)
        self.session.run(sys_e2e.END_STEP, r"C:\document.log", "launch=" + document, timeout=60)
        marker = self.session.host_path(opened)
        self.assertTrue(e2e.wait_for(marker.exists, timeout=20), "opened with its associated program")
        self.assertIn("probe: exists", marker.read_text(encoding="cp1252"))
        self.assertIn('finish: launch "%s": started' % document,
                      self.session.host_path(r"C:\document.log").read_text(encoding="cp1252"))


if __name__ == "__main__":
    unittest.main()
