"""The example package installed silently and removed silently under Wine:
the uninstaller leaves the prefix as it was before the installation, file by
file and registry value by registry value; files the user added to the
installation stay with their folders; and an uninstaller whose trailer is
damaged ends with exit code 2 and removes nothing."""

import hashlib
import os
import re
import shutil
import struct
import subprocess
import unittest
from pathlib import Path, PurePosixPath

import e2e_support as e2e
import system_support as sys_e2e

DOWNLOADS = r"C:\downloads"
INSTALLER = DOWNLOADS + r"\northwind-notes-setup.exe"
INSTALL_FOLDER = r"C:\Program Files\Example Co\Northwind Notes"
UNINSTALLER = INSTALL_FOLDER + r"\Uninstall.exe"
UNINSTALL_KEY = r"MACHINE\SOFTWARE\MICROSOFT\WINDOWS\CURRENTVERSION\UNINSTALL\NORTHWIND NOTES"
USER_KEY = r"USER\SOFTWARE\EXAMPLE CO"
SESSION_MANAGER = r"MACHINE\SYSTEM\CURRENTCONTROLSET\CONTROL\SESSION MANAGER"
PENDING = "PENDINGFILERENAMEOPERATIONS"

# The uninstaller cannot delete its own running file: it works from a copy in
# a new folder "~un....tmp" in the temporary folder, and that copy can only be
# scheduled for deletion at the next restart. Starting the prefix again
# (wineboot) carries out the pending deletions as a restart would; until
# then such folders are the one part of the file tree that may differ.
OWN_COPY_FOLDER = re.compile(r"^users/[^/]+/Temp/~un[0-9A-F]+\.tmp$", re.IGNORECASE)

# What Wine writes for itself, whatever the programs do: its display driver
# stamps the display adapter's driver date each time the prefix starts, its
# and its console host stores its defaults the first time a console program
# runs (here the package's cmd.exe commands). (key pattern, value name or
# None for the whole key)
WINE_OWN = [
    (re.compile(r"^MACHINE\\SYSTEM\\CURRENTCONTROLSET\\CONTROL\\CLASS\\\{4D36E968-E325-11CE-BFC1-08002BE10318\}"
                r"\\\d{4}$"), "DRIVERDATEDATA"),
    (re.compile(r"^USER\\CONSOLE$"), None),
]

# The removal stops at the installation folder: the uninstall log does not
# tell whether the installation made the folders above it or found them
# there, and one that was there before is not the uninstaller's to remove.
# The example's company folder, made by the installation, stays empty.
LEFT_EMPTY = {"Program Files/Example Co": ("folder",)}


def windows_path_of_host(path):
    """The Windows path of a host file through Wine's Z: drive."""
    return "Z:" + str(path).replace("/", "\\")


def file_tree(drive_c):
    """{path relative to drive_c: ('folder',) | ('file', digest) | ('link', target)}."""
    tree = {}
    for folder, folders, files in os.walk(drive_c):
        for name in folders + files:
            path = Path(folder) / name
            relative = path.relative_to(drive_c).as_posix()
            if path.is_symlink():
                tree[relative] = ("link", os.readlink(path))
            elif path.is_dir():
                tree[relative] = ("folder",)
            else:
                tree[relative] = ("file", hashlib.sha256(path.read_bytes()).hexdigest())
    return tree


def registry(prefix):
    """{'MACHINE\\key' or 'USER\\key': {value name: (type, value)}} of both hives."""
    keys = {}
    for root, hive in (("MACHINE", "system.reg"), ("USER", "user.reg")):
        for key, values in sys_e2e.read_registry(prefix / hive).items():
            keys[root + "\\" + key] = values
    return keys


def wine_own(key, name=None):
    """True for a whole key of Wine's own (name None) or a value of Wine's own."""
    return any(pattern.match(key) and (value is None or value == name) for pattern, value in WINE_OWN)


def tree_differences(before, after):
    """Lines naming every path added, removed or changed."""
    lines = []
    for path in sorted(set(before) | set(after)):
        if before.get(path) != after.get(path):
            lines.append("%s: %s -> %s" % (path, before.get(path, "absent"), after.get(path, "absent")))
    return lines


def registry_differences(before, after, ignored_values=()):
    """Lines naming every key and value added, removed or changed, outside
    Wine's own keys; ignored_values: (key, value name) pairs left out."""
    lines = []
    for key in sorted(set(before) | set(after)):
        if wine_own(key):
            continue
        if (key in before) != (key in after):
            lines.append("key %s: %s" % (key, "removed" if key in before else "added"))
        old, new = before.get(key, {}), after.get(key, {})
        for name in sorted(set(old) | set(new)):
            if (key, name) not in ignored_values and not wine_own(key, name) and old.get(name) != new.get(name):
                lines.append("%s [%s]: %r -> %r" % (key, name, old.get(name, "absent"), new.get(name, "absent")))
    return lines


def multi_string(kind, data):
    """The strings of a REG_MULTI_SZ value: Wine writes it as str(7):"..."
    with \\0 between the strings, or as hex(7) UTF-16 bytes."""
    if kind == "hex(7)":
        return data.decode("utf-16-le").split("\0")
    assert kind == "unknown" and data.startswith('str(7):"') and data.endswith('"'), (kind, data)
    escapes = {"0": "\0", "n": "\n", "r": "\r", "t": "\t"}
    text = re.sub(r"\\(.)", lambda m: escapes.get(m.group(1), m.group(1)), data[8:-1])
    return text.split("\0")


def pending_operations(keys):
    """The session manager's (source, target) pairs for the next restart in
    their order, sources as lower-cased paths relative to drive_c with
    forward slashes; an empty target deletes the source."""
    kind, data = keys.get(SESSION_MANAGER, {}).get(PENDING, ("", b""))
    if not data:
        return []
    entries = multi_string(kind, data)
    operations = []
    for source, target in zip(entries[0::2], entries[1::2]):
        if source:
            path = source[4:] if source.startswith("\\??\\") else source
            assert path[:3].upper() == "C:\\", source
            operations.append((path[3:].replace("\\", "/").lower(), target))
    return operations


def own_copy_folders(tree):
    return sorted(path for path in tree if OWN_COPY_FOLDER.match(path))


def without_own_copies(tree):
    copies = own_copy_folders(tree)
    return {path: entry for path, entry in tree.items()
            if not any(path == copy or path.startswith(copy + "/") for copy in copies)}


# Bytes of the uninstaller's trailer (header image, its size as 4 bytes, the
# log's path, the path's length as 2 bytes), each changed in its own run.
def change_byte(data, offset, value):
    data = bytearray(data)
    data[offset] = value
    return bytes(data)


def path_length_offset(data):
    return len(data) - 1


def image_size_offset(data):
    (length,) = struct.unpack("<H", data[-2:])
    return len(data) - 2 - length - 1


def log_path_colon_offset(data):
    (length,) = struct.unpack("<H", data[-2:])
    return len(data) - 2 - length + 1


def image_first_byte_offset(data):
    image, _, _ = sys_e2e.trailer_of(data)
    (length,) = struct.unpack("<H", data[-2:])
    return len(data) - 6 - length - len(image)


DAMAGED_TRAILERS = [
    # name, offset of the changed byte, new value
    ("path length past the start", path_length_offset, 0x7F),
    ("image size past the start", image_size_offset, 0x7F),
    ("log path no longer a full path", log_path_colon_offset, ord("|")),
    ("header image no bitmap", image_first_byte_offset, ord("X")),
]


def running_programs(prefix, exe_name):
    """Process ids of the Windows programs of that file name running in the
    prefix (Wine runs each as a host process that keeps WINEPREFIX)."""
    found = []
    wanted = ("WINEPREFIX=" + str(prefix)).encode()
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            environment = (entry / "environ").read_bytes().split(b"\0")
            command = (entry / "cmdline").read_bytes().split(b"\0")[0].decode("latin-1")
        except OSError:
            continue
        if wanted in environment and PurePosixPath(command.replace("\\", "/")).name.lower() == exe_name:
            found.append(int(entry.name))
    return found


class ExampleInstallation(unittest.TestCase):
    """A Wine session of its own with the example's installer placed in it."""

    @classmethod
    def start_session(cls, name):
        e2e.require(e2e.SETUP_EXE, e2e.UNINSTALL_EXE, e2e.DRIVER_EXE, e2e.PKGTOOL)
        cls.session = e2e.WineSession(name)
        cls.addClassCleanup(cls.session.close)
        cls.logs = cls.session.dir / "logs"
        shutil.rmtree(cls.logs, ignore_errors=True)
        cls.logs.mkdir(parents=True)
        cls.session.place(cls.build_example(), INSTALLER)

    @classmethod
    def install(cls):
        return cls.session.run(INSTALLER, "/S", "/LOG=" + cls.log_path("install"), cwd=DOWNLOADS, timeout=180)

    @classmethod
    def build_example(cls):
        """The example of the source tree, with the built uninstaller in
        place of the placeholder it keeps."""
        folder = cls.session.dir / "example"
        shutil.rmtree(folder, ignore_errors=True)
        shutil.copytree(e2e.SOURCE_DIR / "examples", folder)
        shutil.copyfile(e2e.UNINSTALL_EXE, folder / "files" / "Uninstall.exe")
        output = cls.session.dir / "northwind-notes-setup.exe"
        subprocess.run([str(e2e.PKGTOOL), "build", str(folder / "manifest.json"), str(e2e.SETUP_EXE), str(output)],
                       check=True, capture_output=True)
        return output

    @classmethod
    def log_path(cls, name):
        """A log outside drive_c, so that it is no change to the prefix."""
        return windows_path_of_host(cls.logs / (name + ".log"))

    @classmethod
    def uninstall(cls, log_name):
        """Runs the installed uninstaller silently; returns its exit code once
        the copy it hands over to has ended too (the installed program ends
        before the copy removes it)."""
        code = cls.session.run(UNINSTALLER, "/S", "/LOG=" + cls.log_path(log_name), cwd=DOWNLOADS, timeout=180)
        if not e2e.wait_for(lambda: not running_programs(cls.session.prefix, "uninstall.exe"), timeout=120):
            raise AssertionError("the uninstaller's copy did not end")
        return code

    @classmethod
    def state(cls):
        """The file tree and the registry; ending the wineserver writes the
        registry files. The prefix then starts again, as after a restart."""
        cls.session._wine("stop")
        state = file_tree(cls.session.prefix / "drive_c"), registry(cls.session.prefix)
        cls.session._wine("start")
        return state

    @classmethod
    def log(cls, name):
        path = cls.logs / (name + ".log")
        return path.read_text(encoding="cp1252") if path.exists() else "(no log)"


class UninstallTest(ExampleInstallation):
    @classmethod
    def setUpClass(cls):
        cls.start_session("uninstall")
        cls.tree_before, cls.registry_before = cls.state()
        cls.install_code = cls.install()
        cls.tree_installed, cls.registry_installed = cls.state()

        # Each damaged uninstaller runs in place of the installed one, which
        # is put back afterwards.
        installed = cls.session.host_path(UNINSTALLER)
        cls.uninstaller = installed.read_bytes()
        cls.damaged = []
        for number, (name, offset, value) in enumerate(DAMAGED_TRAILERS):
            installed.write_bytes(change_byte(cls.uninstaller, offset(cls.uninstaller), value))
            code = cls.uninstall("damaged%d" % number)
            cls.damaged.append((name, code, "damaged%d" % number, file_tree(cls.session.prefix / "drive_c")))
        installed.write_bytes(cls.uninstaller)
        _, cls.registry_damaged = cls.state()

        cls.uninstall_code = cls.uninstall("uninstall")
        cls.tree_after, cls.registry_after = cls.state()
        # state() started the prefix again, which is the restart.
        cls.tree_restarted, cls.registry_restarted = cls.state()

    def test_installation_and_removal_end_with_exit_code_zero(self):
        self.assertEqual(self.install_code, e2e.EXIT_FINISHED, self.log("install"))
        self.assertEqual(self.uninstall_code, e2e.EXIT_FINISHED, self.log("uninstall"))

    def test_the_installation_changed_what_the_removal_must_undo(self):
        # Without this, a comparison with the state before would prove nothing.
        added = set(self.tree_installed) - set(self.tree_before)
        self.assertIn("Program Files/Example Co/Northwind Notes/Uninstall.exe", added)
        self.assertIn("Program Files/Example Co/Northwind Notes/Notes", added)
        self.assertTrue(any(path.endswith("Northwind Notes.lnk") for path in added), sorted(added))
        self.assertIn("DISPLAYNAME", self.registry_installed.get(UNINSTALL_KEY, {}))
        self.assertIn(USER_KEY + r"\NORTHWIND NOTES", self.registry_installed)
        fonts = self.registry_installed.get(r"MACHINE\SOFTWARE\MICROSOFT\WINDOWS NT\CURRENTVERSION\FONTS", {})
        self.assertIn("NORTHWIND SANS (TRUETYPE)", fonts)

    def test_files_and_folders_are_as_before_the_installation(self):
        expected = dict(self.tree_before, **LEFT_EMPTY)
        for name, tree in (("at once, but for the uninstaller's copy", without_own_copies(self.tree_after)),
                           ("after the restart", self.tree_restarted)):
            with self.subTest(name):
                differences = tree_differences(expected, tree)
                self.assertEqual(differences, [], "\n" + "\n".join(differences) + "\n" + self.log("uninstall"))

    def test_registry_is_as_before_the_installation(self):
        for name, keys, ignored in (("at once, but for the uninstaller's copy", self.registry_after,
                                     {(SESSION_MANAGER, PENDING)}),
                                    ("after the restart", self.registry_restarted, set())):
            with self.subTest(name):
                differences = registry_differences(self.registry_before, keys, ignored)
                self.assertEqual(differences, [], "\n" + "\n".join(differences) + "\n" + self.log("uninstall"))

    def test_only_the_uninstallers_own_copy_waits_for_the_restart(self):
        copies = own_copy_folders(self.tree_after)
        self.assertEqual(len(copies), 1, copies)
        copy = copies[0]
        self.assertEqual([path for path in self.tree_after if path.startswith(copy + "/")], [copy + "/uninstall.exe"])
        # The file first: a folder that still holds it cannot go.
        self.assertEqual(pending_operations(self.registry_after),
                         [(copy.lower() + "/uninstall.exe", ""), (copy.lower(), "")])
        self.assertEqual(own_copy_folders(self.tree_restarted), [])

    def test_a_damaged_trailer_ends_with_exit_code_two_and_removes_nothing(self):
        installed = without_own_copies(self.tree_installed)
        for name, code, log_name, tree in self.damaged:
            with self.subTest(name):
                log = self.log(log_name)
                self.assertEqual(code, e2e.EXIT_CORRUPT, log)
                self.assertIn("the end of the uninstaller is damaged; nothing removed", log)
                # The damaged program itself is the one file that differs.
                tree = dict(without_own_copies(tree))
                tree.pop("Program Files/Example Co/Northwind Notes/Uninstall.exe")
                expected = dict(installed)
                expected.pop("Program Files/Example Co/Northwind Notes/Uninstall.exe")
                self.assertEqual(tree_differences(expected, tree), [])
        differences = registry_differences(self.registry_installed, self.registry_damaged,
                                           {(SESSION_MANAGER, PENDING)})
        self.assertEqual(differences, [], "\n".join(differences))



class UserFilesTest(ExampleInstallation):
    """Files the user put into the installation folder and into a folder of
    the package stay, and so do the folders that hold them; the rest of the
    package goes."""

    USER_FILES = {
        "Program Files/Example Co/Northwind Notes/my notes.txt": b"the user's own\r\n",
        "Program Files/Example Co/Northwind Notes/Notes/2024/march.txt": b"kept\r\n",
    }

    @classmethod
    def setUpClass(cls):
        cls.start_session("uninstall-user-files")
        cls.tree_before, _ = cls.state()
        cls.install_code = cls.install()
        drive_c = cls.session.prefix / "drive_c"
        for path, content in cls.USER_FILES.items():
            (drive_c / path).parent.mkdir(parents=True, exist_ok=True)
            (drive_c / path).write_bytes(content)
        cls.uninstall_code = cls.uninstall("uninstall")
        cls.state()  # the restart, which carries out the pending deletions
        cls.tree_after = file_tree(drive_c)

    def test_the_users_files_and_their_folders_stay_and_the_rest_goes(self):
        self.assertEqual(self.install_code, e2e.EXIT_FINISHED, self.log("install"))
        self.assertEqual(self.uninstall_code, e2e.EXIT_FINISHED, self.log("uninstall"))
        expected = dict(self.tree_before, **LEFT_EMPTY)
        for path, content in self.USER_FILES.items():
            expected[path] = ("file", hashlib.sha256(content).hexdigest())
            parent = PurePosixPath(path).parent
            while str(parent) not in expected:
                expected[str(parent)] = ("folder",)
                parent = parent.parent
        differences = tree_differences(expected, self.tree_after)
        self.assertEqual(differences, [], "\n" + "\n".join(differences) + "\n" + self.log("uninstall"))



if __name__ == "__main__":
    unittest.main()
