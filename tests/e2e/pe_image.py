"""Reading a 32-bit Windows program's imports (through objdump) and its
resources (directly from the file), for the checks of what setup.exe carries."""

import re
import struct
import subprocess

RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24


def imported_dlls(path, objdump):
    listing = subprocess.run([objdump, "-p", str(path)], check=True, capture_output=True, text=True).stdout
    return sorted({name.lower() for name in re.findall(r"DLL Name: (\S+)", listing)})


def subsystem(path, objdump):
    listing = subprocess.run([objdump, "-p", str(path)], check=True, capture_output=True, text=True).stdout
    match = re.search(r"^Subsystem\s+\S+\s+\((.*)\)", listing, re.M)
    return match.group(1) if match else None


class PeImage:
    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        assert data[pe:pe + 4] == b"PE\0\0", "not a PE file"
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        assert struct.unpack_from("<H", data, optional)[0] == 0x10B, "not a 32-bit image"
        self.resource_rva, _ = struct.unpack_from("<II", data, optional + 96 + 2 * 8)
        self.sections = []
        for i in range(sections):
            entry = optional + optional_size + 40 * i
            size, rva, raw_size, raw = struct.unpack_from("<IIII", data, entry + 8)
            self.sections.append((rva, max(size, raw_size), raw))

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError("address 0x%x lies in no section" % rva)

    def resources(self):
        """{(type, name): [data of each language]}; names are numbers or upper-case strings."""
        base = self.offset(self.resource_rva)
        found = {}
        for type_id, type_dir in self._entries(base, 0):
            for name, name_dir in self._entries(base, type_dir):
                for _, leaf in self._entries(base, name_dir):
                    rva, size = struct.unpack_from("<II", self.data, base + leaf)
                    found.setdefault((type_id, name), []).append(self.data[self.offset(rva):self.offset(rva) + size])
        return found

    def _entries(self, base, directory):
        named, numbered = struct.unpack_from("<HH", self.data, base + directory + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
            if name & 0x80000000:
                at = base + (name & 0x7FFFFFFF)
                length = struct.unpack_from("<H", self.data, at)[0]
                name = self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le").upper()
            yield name, target & 0x7FFFFFFF


def version_strings(block):
    """The StringFileInfo values of a version resource: {table: {key: value}},
    each value as stored, without its terminating zero; and the Translation
    pairs of VarFileInfo."""
    tables, translations = {}, []
    for key, value, children in _version_children(block, 0, len(block))[0][2]:
        if key == "StringFileInfo":
            for table, _, strings in children:
                tables[table] = {name: text.split("\0")[0] if isinstance(text, str) else text
                                 for name, text, _ in strings}
        elif key == "VarFileInfo":
            for name, raw, _ in children:
                if name == "Translation":
                    translations = [struct.unpack_from("<HH", raw, i) for i in range(0, len(raw), 4)]
    return tables, translations


def _version_children(block, start, end):
    nodes = []
    at = start
    while at + 6 <= end:
        length, value_length, kind = struct.unpack_from("<HHH", block, at)
        if length == 0:
            break
        key_end = at + 6
        while block[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = block[at + 6:key_end].decode("utf-16-le")
        value_at = _aligned(key_end + 2)
        if kind == 1:  # text: the length counts UTF-16 characters
            value = block[value_at:value_at + 2 * value_length].decode("utf-16-le")
            value_end = value_at + 2 * value_length
        else:
            value = block[value_at:value_at + value_length]
            value_end = value_at + value_length
        children = _version_children(block, _aligned(value_end), at + length)
        nodes.append((key, value, children))
        at = _aligned(at + length)
    return nodes


def _aligned(offset):
    return (offset + 3) & ~3


def group_icon_sizes(group, icons):
    """(width, height) of each image a group icon names, with a check that
    each image is there."""
    _, _, count = struct.unpack_from("<HHH", group, 0)
    sizes = []
    for i in range(count):
        width, height, _, _, _, _, _, icon_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        assert (RT_ICON, icon_id) in icons, "the group names icon %d, which is missing" % icon_id
        sizes.append((width or 256, height or 256))
    return sizes
