"""Support for the end-to-end tests: the programs under test, a Wine session
per test file, the automation driver, and installers made with the package
tool and damaged on purpose.

The paths come from the environment that ctest sets (see
tests/e2e/CMakeLists.txt); run by hand, the defaults point into build/.
"""

import json
import os
import shutil
import struct
import subprocess
import tempfile
import time
import zlib
from pathlib import Path, PureWindowsPath

SOURCE_DIR = Path(__file__).resolve().parents[2]
WINDOWS_BUILD = Path(os.environ.get("ORV_WINDOWS_BUILD", SOURCE_DIR / "build" / "windows"))
SETUP_EXE = Path(os.environ.get("ORV_SETUP_EXE", WINDOWS_BUILD / "src" / "app" / "setup.exe"))
UNINSTALL_EXE = Path(os.environ.get("ORV_UNINSTALL_EXE",
                                    WINDOWS_BUILD / "src" / "app" / "uninstall.exe"))
DRIVER_EXE = Path(os.environ.get("ORV_DRIVER", WINDOWS_BUILD / "tests" / "windows" / "orvdrive.exe"))
BUILDER_STAND_IN = Path(os.environ.get("ORV_BUILDER_STAND_IN",
                                       WINDOWS_BUILD / "tests" / "windows" / "orvanta.exe"))
PKGTOOL = Path(os.environ.get("ORV_PKGTOOL", SOURCE_DIR / "build" / "native" / "tools" / "pkgtool"))
OBJDUMP = os.environ.get("ORV_OBJDUMP", "i686-w64-mingw32-objdump")
WINE_SH = SOURCE_DIR / "scripts" / "wine.sh"
WORK_DIR = Path(os.environ.get("ORV_E2E_WORK", WINDOWS_BUILD / "e2e"))
ARTIFACTS = Path(os.environ.get("ORV_E2E_ARTIFACTS", WINDOWS_BUILD / "e2e-artifacts"))

# Exit codes of the setup program (src/startup/exit_codes.h).
EXIT_FINISHED = 0
EXIT_CORRUPT = 2

CORRUPT_MESSAGE = "The setup files are corrupted. Please obtain a new copy of the program."
APPLICATION_WINDOW_CLASS = "OrvSetupApplication"


def require(*paths):
    """Fails with a clear message when a program the tests need is missing."""
    missing = [str(p) for p in paths if not Path(p).exists()]
    if missing:
        raise RuntimeError("missing (build the native and windows presets first): " + ", ".join(missing))


def home_entries():
    """The machine's home folder's visible entries, which Wine's own
    user folders would point at."""
    home = Path(os.environ.get("HOME", "/root"))
    return {entry.name for entry in home.iterdir() if not entry.name.startswith(".")} if home.is_dir() else set()


class WineSession:
    """A prefix of our own with its display and wineserver, for one test file.
    dpi: the screen's dots per inch in this prefix alone (Wine's LogPixels,
    which each Windows program reads when it starts); None keeps 96."""

    def __init__(self, name, dpi=None):
        self.home_before = home_entries()
        self.dir = WORK_DIR / name
        self.prefix = self.dir / "prefix"
        self.artifacts = ARTIFACTS / name
        self._wine("fresh")
        self._wine("start")
        self.display = subprocess.run([str(WINE_SH), "display", str(self.dir)], check=True,
                                      capture_output=True, text=True).stdout.strip()
        self.artifacts.mkdir(parents=True, exist_ok=True)
        if dpi is not None:
            code = self.run("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                            "/d", str(dpi), "/f")
            if code != 0:
                raise RuntimeError("could not set the prefix's DPI")
        # The first program that asks for the desktop window starts Wine's
        # desktop process, which keeps the standard handles it inherits; made
        # here, it holds none that a test waits on.
        self.drive("windows")

    def close(self):
        self._wine("stop")
        # Everything a test installs stays inside its prefix: a shortcut on
        # the user's desktop must not reach the machine's home folder.
        strays = home_entries() - self.home_before
        if strays:
            raise AssertionError("the session left files in the home folder: " + ", ".join(sorted(strays)))

    def _wine(self, command):
        subprocess.run([str(WINE_SH), command, str(self.dir)], check=True)

    # Paths. Wine keeps the letter case that its folders were made with, and
    # Windows ignores it, so Windows paths are resolved component by component.
    def host_path(self, windows_path):
        path = PureWindowsPath(windows_path)
        assert path.drive.upper() == "C:", windows_path
        host = self.prefix / "drive_c"
        for part in path.parts[1:]:
            matches = [c for c in host.iterdir() if c.name.lower() == part.lower()] if host.is_dir() else []
            host = matches[0] if matches else host / part
        return host

    def place(self, source, windows_path):
        """Copies a host file into the prefix; returns its host path."""
        target = self.host_path(windows_path)
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(source, target)
        return target

    # Programs.
    def start(self, program, *args, cwd=None, **popen):
        """Starts a Windows program; cwd is a Windows folder."""
        host_cwd = self.host_path(cwd) if cwd else self.dir
        host_cwd.mkdir(parents=True, exist_ok=True)
        return subprocess.Popen([str(WINE_SH), "exec", str(self.dir), str(program), *args],
                                cwd=host_cwd, **popen)

    def run(self, program, *args, cwd=None, timeout=60):
        process = self.start(program, *args, cwd=cwd)
        return process.wait(timeout=timeout)

    def drive(self, *args, timeout=60):
        """Runs the automation driver; returns its exit code and the objects it
        printed. The output goes through a file, not a pipe: a Wine process
        the driver happens to start could hold a pipe open long after."""
        with tempfile.TemporaryFile(mode="w+") as output:
            code = subprocess.run([str(WINE_SH), "exec", str(self.dir), str(DRIVER_EXE), *args],
                                  stdout=output, stderr=subprocess.DEVNULL, timeout=timeout).returncode
            output.seek(0)
            return code, [json.loads(line) for line in output if line.startswith("{")]

    def terminate(self, exe_name):
        """Ends every process of a Windows program, after a test failed with it running."""
        self.drive("terminate", "--exe", exe_name)

    def end(self, process, exe_name):
        """A test's cleanup: ends the program if a failure left it running."""
        if process.poll() is None:
            self.terminate(exe_name)
            process.wait(timeout=30)

    def read_text(self, windows_path):
        """A text file the program wrote, such as its log; empty when there is none."""
        path = self.host_path(windows_path)
        return path.read_text(encoding="latin-1") if path.exists() else ""

    def temp_folder(self):
        """The temporary folder as the system gives it to the program (GetTempPathA)."""
        code, lines = self.drive("temp")
        assert code == 0, "the driver could not tell the temporary folder"
        return lines[0]["temp"]

    def screenshot(self, name):
        target = self.artifacts / (name + ".png")
        subprocess.run(["import", "-display", self.display, "-window", "root", str(target)],
                       check=False, capture_output=True, timeout=30)
        return target


class FileProbe:
    """The driver holding files open with full sharing while another program
    writes and deletes them, so that their content can be read afterwards."""

    def __init__(self, session, windows_paths):
        self.process = session.start(DRIVER_EXE, "probe", *windows_paths, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True)
        ready = json.loads(self.process.stdout.readline() or "{}")
        if not ready.get("ready"):
            self.process.kill()
            raise RuntimeError("the file probe did not start: %r" % ready)
        self.count = len(windows_paths)

    def dump(self):
        """{Windows path: content bytes} as the files hold them now."""
        self.process.stdin.write("dump\n")
        self.process.stdin.flush()
        contents = {}
        for _ in range(self.count):
            line = json.loads(self.process.stdout.readline())
            contents[line["path"]] = bytes.fromhex(line["hex"])
        return contents

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.write("quit\n")
            self.process.stdin.flush()
            self.process.wait(timeout=30)
        self.process.stdin.close()
        self.process.stdout.close()


def work_folders(session, temp):
    """The work folders in a temporary folder (host paths): each run makes
    one of its own, "$inst" followed by a random part."""
    folder = session.host_path(temp)
    return sorted(p for p in folder.iterdir() if p.is_dir() and p.name.startswith("$inst")) \
        if folder.is_dir() else []


def wait_for(condition, timeout=10.0, interval=0.1):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(interval)
    return condition()


# Installers.
# Settings that leave the wizard no page to click through but the installing
# page: an installer started without /S installs at once and ends.
NO_WIZARD_PAGES = {"30": 0, "84": 0, "111": 0, "112": 0, "113": 0, "114": 0, "115": 0, "116": 0}


def build_installer(folder, items, product="E2E Product", name="installer.exe", settings=None, extra=None):
    """Writes each item's content to a source file, builds an installer from
    them with the package tool and returns its path. items: [(kind, bytes)];
    extra: more manifest fields, such as the languages."""
    require(PKGTOOL, SETUP_EXE)
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    manifest_items = []
    for index, (kind, content) in enumerate(items):
        source = folder / ("item%d.bin" % index)
        source.write_bytes(content)
        manifest_items.append({"kind": kind, "source": source.name})
    manifest = folder / "manifest.json"
    whole = {"product": product, "items": manifest_items, "settings": settings or {}}
    whole.update(extra or {})
    manifest.write_text(json.dumps(whole))
    output = folder / name
    subprocess.run([str(PKGTOOL), "build", str(manifest), str(SETUP_EXE), str(output)], check=True,
                   capture_output=True)
    return output


TRAILER_SIZE = 42
BLOCK_HEADER_SIZE = 9
CHUNK_CRC_SIZE = 4


def trailer(data):
    """(item count, block size count, setup offset, setup stored size, file
    offset, file stored size, signature) from the last 42 bytes."""
    return struct.unpack("<BqqqqqB", data[-TRAILER_SIZE:])


def with_wrong_signature(data):
    data = bytearray(data)
    data[-1] = 0xF0
    return bytes(data)


def with_flipped_chunk_bit(data):
    """One bit flipped inside the first chunk's data of the setup-data block."""
    setup_offset = trailer(data)[2]
    data = bytearray(data)
    data[setup_offset + BLOCK_HEADER_SIZE + CHUNK_CRC_SIZE + 10] ^= 0x08
    return bytes(data)


def with_truncated_setup_block(data):
    """The setup-data block cut after its first chunk: its header claims one
    whole chunk and no more (with a header CRC that matches), so the items
    run past the end of the block. The block must hold more than one chunk."""
    setup_offset = trailer(data)[2]
    header = data[setup_offset:setup_offset + BLOCK_HEADER_SIZE]
    stored_size, compressed = struct.unpack("<IB", header[4:])
    one_chunk = CHUNK_CRC_SIZE + 4096
    assert stored_size > one_chunk + CHUNK_CRC_SIZE, "the setup-data block fits one chunk"
    fields = struct.pack("<IB", one_chunk, compressed)
    header = struct.pack("<I", zlib.crc32(fields)) + fields
    return data[:setup_offset] + header + data[setup_offset + BLOCK_HEADER_SIZE:]


def without_package(data):
    """The bare program, as it is before the builder appends a package."""
    return data[:trailer(data)[2]]
