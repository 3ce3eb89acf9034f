"""Support for the system-change tests: the helper programs of
tests/windows/system, a reader of Wine's registry files, and the uninstall log
and uninstaller trailer as the separate uninstaller reads them, written out
independently of the setup program's own code."""

import os
import re
import struct
from pathlib import Path

import e2e_support as e2e

HELPERS = Path(os.environ.get("ORV_SYSTEM_HELPERS", e2e.WINDOWS_BUILD / "tests" / "windows" / "system"))
LINK_PROBE = HELPERS / "orvlinkprobe.exe"
MARKER = HELPERS / "orvmarker.exe"
END_STEP = HELPERS / "orvendstep.exe"
COMPONENTS = {kind: HELPERS / ("orvcomp_%s.dll" % kind) for kind in ("registers", "crashes", "noexport")}

EXIT_ITEMS_FAILED = 4

# Two fonts the prefix does not have yet (the Wine prefix already holds
# Wine's own, and loading a font a second time adds nothing).
FONTS = ["/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Oblique.ttf",
         "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-BoldOblique.ttf"]


def small_bmp():
    """A complete 2 x 2 24-bit BMP file."""
    pixels = bytes([0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0])
    info = struct.pack("<IiiHHIIiiII", 40, 2, 2, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return header + info + pixels


# Wine's registry files: "[key] stamp" headers, relative to the machine (system.reg)
# or to the user (user.reg), then "name"=value lines.
_HEADER = re.compile(r'^\[(.*)\](?: \d+)?$')


def _unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append(text[i + 1])
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def _value(raw):
    """(type, value) of a value's text: ('sz', str), ('dword', int),
    ('binary', bytes), or ('hex(N)', bytes) for other types."""
    if raw.startswith('"'):
        return "sz", _unescape(raw[1:-1])
    if raw.startswith("dword:"):
        return "dword", int(raw[6:], 16)
    match = re.match(r'^(hex(?:\((\w+)\))?):(.*)$', raw)
    if match:
        data = bytes(int(b, 16) for b in match.group(3).split(",") if b.strip())
        return ("binary" if match.group(2) is None else "hex(%s)" % match.group(2)), data
    return "unknown", raw


def read_registry(path):
    """{upper-cased key path: {upper-cased value name ('' for the default): (type, value)}}."""
    keys, current = {}, None
    lines = Path(path).read_text(encoding="latin-1").splitlines()
    i = 0
    while i < len(lines):
        line = lines[i]
        while line.endswith("\\") and i + 1 < len(lines):  # continued hex data
            i += 1
            line = line[:-1] + lines[i].strip()
        i += 1
        header = _HEADER.match(line)
        if header:
            current = keys.setdefault(_unescape(header.group(1)).upper(), {})
            continue
        if current is None or not line or line.startswith(("#", ";")):
            continue
        if line.startswith("@="):
            current[""] = _value(line[2:])
            continue
        match = re.match(r'^"((?:[^"\\]|\\.)*)"=(.*)$', line)
        if match:
            current[_unescape(match.group(1)).upper()] = _value(match.group(2))
    return keys


def registry_value(keys, key, name):
    return keys.get(key.upper(), {}).get(name.upper())


class UninstallLog:
    """The uninstall log's lines, section by section, with CR LF after each."""

    def __init__(self):
        self.lines = []

    def section(self, name):
        self.lines.append("[%s]" % name)

    def value(self, key, text):
        self.lines.append("%d=%s" % (key, text))

    def numbered(self, letter, number, texts):
        self.section("%s%d" % (letter, number))
        for key, text in enumerate(texts):
            self.value(key, text)

    def bytes(self):
        return "".join(line + "\r\n" for line in self.lines).encode("cp1252")


def expected_uninstall_log(files, folders, extra, components, ini, registry, uninstall_keys,
                           uninstall_commands, fonts, summary_texts, settings):
    """The log for lists already expanded: files are paths; folders,
    components (path, flag); extra (code, path); ini (file, section, key,
    flag); registry (root, key, name, flag); uninstall_keys (root, key,
    name); uninstall_commands (file, parameters, show, timing, wait); fonts
    (name, file). summary_texts gives keys 0 to 36 of the s section;
    settings the numbers behind keys 37 to 51."""
    log = UninstallLog()
    log.section("f")
    for number, path in enumerate(files, 1):
        log.value(number, path)
    log.section("e")
    removed = [path for path, flag in folders if flag == 1]
    for number, path in enumerate(removed, 1):
        log.value(number, path)
    for number, (code, path) in enumerate(extra, 1):
        log.numbered("o", number, [code, path])
    log.section("u")
    unregistered = [path for path, flag in components if flag == 1]
    for number, path in enumerate(unregistered, 1):
        log.value(number, path)
    ini_sections = [entry[:3] for entry in ini if entry[3] == 1]
    for number, texts in enumerate(ini_sections, 1):
        log.numbered("i", number, list(texts))
    registry_sections = [entry[:3] for entry in registry if entry[3] == 1] + list(uninstall_keys)
    for number, texts in enumerate(registry_sections, 1):
        log.numbered("r", number, [str(texts[0]), texts[1], texts[2]])
    counts = {"b": 0, "a": 0}
    for file, parameters, show, timing, wait in uninstall_commands:
        letter = "b" if timing == 0 else "a"
        counts[letter] += 1
        log.numbered(letter, counts[letter], [file, parameters, str(show), str(wait)])
    for number, (name, file) in enumerate(fonts, 1):
        log.numbered("n", number, [name, file])
    log.section("s")
    for key, text in enumerate(summary_texts):
        log.value(key, text)
    numbers = [len(removed), len(fonts), len(files), len(folders), len(extra), len(unregistered),
               len(registry_sections), len(ini_sections), counts["b"], counts["a"]]
    numbers.append(len(folders) + len(extra) + len(fonts) + sum(numbers[i] for i in (0, 2, 5, 6, 7, 8, 9)))
    for offset, number in enumerate(numbers):
        log.value(37 + offset, str(number))
    for offset, setting in enumerate((69, 72, 73, 78)):
        log.value(48 + offset, settings[setting])
    return log.bytes()


def trailer_of(data):
    """(image, log path, bytes before the trailer) read from the end of an uninstaller."""
    (length,) = struct.unpack("<H", data[-2:])
    path = data[-2 - length:-2].decode("cp1252")
    (size,) = struct.unpack("<I", data[-6 - length:-2 - length])
    image_end = len(data) - 6 - length
    return data[image_end - size:image_end], path, data[:image_end - size]
