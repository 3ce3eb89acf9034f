"""The wizard's look under Wine, read off screenshots at chosen pixels: the
header's gradient and its picture with a see-through colour, the side
picture, the three page icons, the full-screen background as a vertical
gradient (top and bottom rows) and as a tiled picture, its title and
subtitle at their places, and the background following the wizard when it
is minimised and restored. The screenshots land in
build/windows/e2e-artifacts/wizard-look."""

import subprocess
import unittest

import e2e_support as e2e
import wizard_support as wz
from test_wizard import PASSWORD, WizardSession, every_page_manifest

BACKDROP_CLASS = "OrvSetupBackdrop"
SCREEN = (1024, 768)
RED, GREEN, BLUE, WHITE, BLACK = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255), (0, 0, 0)
YELLOW, MAGENTA = (255, 255, 0), (255, 0, 255)


def colour_value(rgb):
    """A colour as the package writes it: 0x00BBGGRR in decimal."""
    r, g, b = rgb
    return r | g << 8 | b << 16


def bitmap(width, height, pixel):
    """A 24-bit bitmap file; pixel(x, y) with y from the top."""
    stride = (width * 3 + 3) // 4 * 4
    rows = b"".join(bytes(c for x in range(width) for c in reversed(pixel(x, y))) + b"\0" * (stride - width * 3)
                    for y in range(height - 1, -1, -1))
    header = b"BM" + (54 + len(rows)).to_bytes(4, "little") + b"\0\0\0\0" + (54).to_bytes(4, "little")
    info = b"".join(v.to_bytes(4, "little", signed=True) for v in (40, width, height)) + (1).to_bytes(2, "little") \
        + (24).to_bytes(2, "little") + bytes(24)
    return header + info + rows


# The header picture: green, its top-left pixel and so its see-through colour,
# around a black block.
HEADER_PICTURE = bitmap(40, 20, lambda x, y: BLACK if 10 <= x < 30 and 5 <= y < 15 else GREEN)
# The side picture: magenta on top, cyan below, drawn opaque.
SIDE_PICTURE = bitmap(164, 314, lambda x, y: MAGENTA if y < 157 else (0, 255, 255))
# A page icon: a blue square on black, which shows the page through.
ICON = bitmap(32, 32, lambda x, y: BLUE if 8 <= x < 24 and 8 <= y < 24 else BLACK)
# A 16-pixel tile of four coloured quarters.
TILE = bitmap(16, 16, lambda x, y: (RED if x < 8 else GREEN) if y < 8 else (BLUE if x < 8 else YELLOW))


class Screen:
    """One screenshot, its pixels readable."""

    def __init__(self, path):
        self.path = path
        raw = subprocess.run(["convert", str(path), "-depth", "8", "rgb:-"], check=True,
                             capture_output=True).stdout
        self.width, self.height = SCREEN
        assert len(raw) == self.width * self.height * 3, "the screenshot is not the screen's size"
        self.raw = raw

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.raw[i:i + 3])

    def count(self, colour, left, top, right, bottom):
        return sum(self.at(x, y) == colour for y in range(top, bottom) for x in range(left, right))


def close_to(actual, expected, slack=2):
    return all(abs(a - e) <= slack for a, e in zip(actual, expected))


def origin(control):
    """A control's top-left corner on the screen."""
    return control["rect"][0], control["rect"][1]


class LookTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        e2e.require(e2e.SETUP_EXE, e2e.DRIVER_EXE, e2e.PKGTOOL)
        cls.machine = WizardSession("wizard-look")
        cls.addClassCleanup(cls.machine.session.close)

    def start(self, settings, items, sources):
        manifest = every_page_manifest()
        manifest["settings"].update(settings)
        manifest["items"] = [item for item in manifest["items"] if item["kind"] != 7] + items
        self.machine.build(manifest, sources)
        process = self.machine.start()
        self.addCleanup(self.machine.end, process)
        return process, wz.Wizard(self.machine.session, "setup.exe")

    def shot(self, name):
        return Screen(self.machine.session.screenshot(name))

    def backdrop(self):
        _, found = self.machine.session.drive("windows", "--exe", "setup.exe", "--class", BACKDROP_CLASS)
        self.assertEqual(len(found), 1, "one background window")
        return found[0]

    def backdrop_texts(self, window):
        _, children = self.machine.session.drive("children", str(window["hwnd"]))
        return [child for child in children if child["class"].lower() == "static"]

    def cancel(self, process, w):
        w.click("cancelButton")
        box, _, _, _ = w.message_box()
        w.answer(box, "Yes")
        self.assertEqual(process.wait(timeout=60), 1)

    def test_pictures_gradients_and_a_background_with_its_texts(self):
        settings = {
            "1": 1, "3": 1, "6": 0, "4": colour_value(RED), "5": colour_value(BLUE),
            "8": "Look Title", "9": "Look Subtitle", "10": -40, "11": "Tahoma", "12": colour_value(WHITE),
            "14": 1, "15": 0, "16": colour_value(YELLOW), "18": -20, "19": "Tahoma",
            "66": 1, "60": colour_value(RED), "70": colour_value(WHITE), "71": 1, "81": 20, "80": 5,
            "77": 0, "83": 0, "82": 0,
        }
        items = [{"kind": 4, "source": "header.bmp"}, {"kind": 5, "source": "side.bmp"},
                 {"kind": 7, "source": "icon.bmp"}, {"kind": 8, "source": "icon.bmp"},
                 {"kind": 9, "source": "icon.bmp"}]
        sources = {"header.bmp": HEADER_PICTURE, "side.bmp": SIDE_PICTURE, "icon.bmp": ICON}
        process, w = self.start(settings, items, sources)

        w.wait_panel("welcomeFinishPanel")
        screen = self.shot("01-welcome-and-background")
        # The background: red at the top row, blue at the bottom, away from the
        # texts and the wizard.
        for x in (2, 600, 1020):
            self.assertEqual(screen.at(x, 0), RED, x)
            # 255 - 255 * 767 / 768 and 255 * 767 / 768, truncated
            self.assertTrue(close_to(screen.at(x, 767), (1, 0, 254)), screen.at(x, 767))
        backdrop = self.backdrop()
        self.assertEqual(backdrop["rect"], [0, 0, SCREEN[0], SCREEN[1]])
        title, subtitle = self.backdrop_texts(backdrop)
        self.assertEqual(origin(title), (16, 16))
        self.assertEqual(subtitle["rect"][2:], [SCREEN[0] - 8, SCREEN[1] - 8], "8 pixels inside the corner")
        left, top, right, bottom = title["rect"]
        self.assertGreater(screen.count(WHITE, left, top, right, bottom), 50, "the title's letters")
        left, top, right, bottom = subtitle["rect"]
        self.assertGreater(screen.count(YELLOW, left, top, right, bottom), 20, "the subtitle's letters")
        # The side picture, opaque at its own place in its box.
        side_x, side_y = origin(w.control("sideImage"))
        self.assertEqual(screen.at(side_x + 5, side_y + 5), MAGENTA)
        self.assertEqual(screen.at(side_x + 100, side_y + 200), (0, 255, 255))

        w.next("licencePanel")
        screen = self.shot("02-licence-header")
        hx, hy = origin(w.control("headerImage"))
        # The gradient's first and last columns, left of and under the picture.
        self.assertEqual(screen.at(hx, hy + 2), RED)
        self.assertTrue(close_to(screen.at(hx + 169, hy + 2), (255, 253, 253), 0), screen.at(hx + 169, hy + 2))
        self.assertEqual(screen.at(hx + 170, hy + 2), WHITE, "the header's own colour beyond the gradient")
        # The picture at (20, 5): its green shows the gradient, its black block stands.
        self.assertEqual(screen.at(hx + 20 + 15, hy + 5 + 7), BLACK)
        under = screen.at(hx + 20 + 2, hy + 5 + 2)
        self.assertNotEqual(under, GREEN, "the see-through colour is not drawn")
        self.assertTrue(close_to(under, (255, 33, 33), 3), under)  # the gradient at x = 22

        icons = {}
        for panel, icon in (("passwordPanel", "passwordIcon"), ("informationPanel", None),
                            ("destinationPanel", "destinationIcon"), ("startMenuPanel", None),
                            ("shortcutsPanel", "shortcutsIcon")):
            if panel == "informationPanel":
                w.set_text("passwordEdit", PASSWORD)
                w.wait(lambda: w.control("nextButton")["enabled"], what="Next after the password")
            w.next(panel)
            if icon:
                screen = self.shot("03-" + icon)
                x, y = origin(w.control(icon))
                icons[icon] = (screen.at(x + 16, y + 16), screen.at(x + 2, y + 2), screen.at(x - 2, y - 2))
        for name, (middle, corner, page) in icons.items():
            self.assertEqual(middle, BLUE, name)
            self.assertEqual(corner, page, name + ": black shows the page through")
            self.assertNotEqual(corner, BLACK, name)
        self.cancel(process, w)

    def test_tiled_picture_background_follows_the_wizard(self):
        settings = {"1": 1, "3": 0, "7": 0, "8": "", "9": ""}
        process, w = self.start(settings, [{"kind": 6, "source": "tile.bmp"}], {"tile.bmp": TILE})
        w.wait_panel("welcomeFinishPanel")
        screen = self.shot("04-tiled-background")
        for x, y in ((2, 300), (10, 300), (2, 308), (10, 308), (1015, 700), (1023, 767), (0, 0)):
            expected = (RED if x % 16 < 8 else GREEN) if y % 16 < 8 else (BLUE if x % 16 < 8 else YELLOW)
            self.assertEqual(screen.at(x, y), expected, (x, y))

        # Minimised, the wizard takes the background along; restored, both return.
        self.machine.session.drive("syscommand", w.hwnd, "minimize")
        w.wait(lambda: not self.backdrop()["visible"] and not w.window_visible(), what="both hidden")
        _, found = self.machine.session.drive("windows", "--exe", "setup.exe", "--class",
                                              e2e.APPLICATION_WINDOW_CLASS)
        self.machine.session.drive("syscommand", str(found[0]["hwnd"]), "restore")
        w.wait(lambda: self.backdrop()["visible"] and w.window_visible(), what="both back")
        # The wizard in front: its white welcome page shows, not the tiles.
        left, top, right, bottom = w.control("welcomeFinishPanel")["rect"]
        middle = ((left + right) // 2, (top + bottom) // 2)
        self.assertTrue(e2e.wait_for(lambda: self.shot("05-restored").at(*middle) == WHITE, timeout=10),
                        "the wizard in front of the background")
        self.cancel(process, w)


if __name__ == "__main__":
    unittest.main(verbosity=2)
