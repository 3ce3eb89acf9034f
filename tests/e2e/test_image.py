"""What setup.exe carries in its file: system DLLs only among its imports, a
GUI subsystem, and the resources the builder and Windows rely on (the icon,
the fixed-width version fields, the manifest)."""

import unittest
import xml.etree.ElementTree as ET

import e2e_support as e2e
import pe_image

# The DLLs a program may import directly. The loader resolves imports before
# the program's first instruction, so before it can narrow the DLL search,
# and looks beside the program first: in the download folder an installer runs
# from. Only these DLLs never come from there: the known DLLs, which Windows
# always maps from the system folder, and the common controls, which the
# manifest binds to the system's side-by-side copy. Any other system DLL
# (winmm, version, uxtheme, ...) must be loaded at run time, after the search
# is narrowed, or a DLL planted beside the installer runs in its place.
DIRECTLY_IMPORTABLE = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll", "ole32.dll",
    "oleaut32.dll", "comdlg32.dll", "msvcrt.dll", "shlwapi.dll", "imm32.dll", "rpcrt4.dll",
    "comctl32.dll",
}

ASM = "{urn:schemas-microsoft-com:asm.v1}"
ASM3 = "{urn:schemas-microsoft-com:asm.v3}"


class ImageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        e2e.require(e2e.SETUP_EXE)
        cls.image = pe_image.PeImage(e2e.SETUP_EXE.read_bytes())
        cls.resources = cls.image.resources()

    def test_imports_only_dlls_that_cannot_be_planted(self):
        dlls = pe_image.imported_dlls(e2e.SETUP_EXE, e2e.OBJDUMP)
        self.assertIn("kernel32.dll", dlls)
        self.assertEqual([d for d in dlls if d not in DIRECTLY_IMPORTABLE], [],
                         "load these with LoadLibrary after the DLL search is narrowed")

    def test_is_a_gui_program(self):
        self.assertEqual(pe_image.subsystem(e2e.SETUP_EXE, e2e.OBJDUMP), "Windows GUI")

    def test_version_fields_are_blank_padded_for_the_builder(self):
        tables, translations = pe_image.version_strings(self.resources[(pe_image.RT_VERSION, 1)][0])
        # US English in the Windows ANSI code page.
        self.assertEqual(list(tables), ["040904E4"])
        self.assertEqual(translations, [(0x0409, 1252)])
        self.assertEqual(tables["040904E4"], {
            "CompanyName": " " * 60,
            "FileDescription": " " * 60,
            "FileVersion": " " * 20,
            "LegalCopyright": " " * 100,
            "Comments": "",
        })

    def test_main_icon_has_the_small_and_large_sizes(self):
        group = self.resources[(pe_image.RT_GROUP_ICON, "MAINICON")][0]
        sizes = pe_image.group_icon_sizes(group, self.resources)
        self.assertIn((16, 16), sizes)
        self.assertIn((32, 32), sizes)

    def test_manifest_asks_for_common_controls_6_without_elevation(self):
        manifest = ET.fromstring(self.resources[(pe_image.RT_MANIFEST, 1)][0])
        identities = manifest.findall("%sdependency/%sdependentAssembly/%sassemblyIdentity" % (ASM, ASM, ASM))
        controls = [i.attrib for i in identities if i.get("name") == "Microsoft.Windows.Common-Controls"]
        self.assertEqual(len(controls), 1)
        self.assertEqual(controls[0]["version"], "6.0.0.0")
        self.assertEqual(controls[0]["publicKeyToken"], "6595b64144ccf1df")
        levels = manifest.findall(".//%srequestedExecutionLevel" % ASM3)
        self.assertEqual([level.get("level") for level in levels], ["asInvoker"])

    def test_manifest_declares_system_dpi_awareness(self):
        # Without it Windows stretches the whole window as a bitmap on a screen
        # above 96 DPI; the element is read only in its own namespace, inside
        # the application's window settings.
        manifest = ET.fromstring(self.resources[(pe_image.RT_MANIFEST, 1)][0])
        settings = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
        aware = manifest.findall("%sapplication/%swindowsSettings/%sdpiAware" % (ASM3, ASM3, settings))
        self.assertEqual([element.text.strip().lower() for element in aware], ["true"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
