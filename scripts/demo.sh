#!/usr/bin/env bash
# The main job: builds the example installer from examples/ with the package
# tool and installs it silently under Wine, then shows what it did: the
# program's log, the files, the registry values, shortcuts and uninstall log.
# Then it clicks through the same installer's wizard in a fresh prefix with
# the automation driver, and leaves a picture of every page and a contact
# sheet of them all.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}

bash scripts/setup.sh
echo "== building the package tool and setup.exe"
cmake --preset native >/dev/null && cmake --build --preset native -j"$JOBS" --target pkgtool >/dev/null
cmake --preset windows >/dev/null && cmake --build --preset windows -j"$JOBS" --target setup uninstall orvdrive >/dev/null
PKGTOOL=build/native/tools/pkgtool
STUB=build/windows/src/app/setup.exe

OUT=build/demo
rm -rf "$OUT"; mkdir -p "$OUT"
INSTALLER=$OUT/northwind-notes-setup.exe
# The example ships the real uninstaller: a copy of examples/ with the built
# uninstall.exe in place of the placeholder the source tree keeps.
cp -r examples "$OUT/example"
cp build/windows/src/app/uninstall.exe "$OUT/example/files/Uninstall.exe"
echo "== building the example installer: $INSTALLER"
"$PKGTOOL" build "$OUT/example/manifest.json" "$STUB" "$INSTALLER"
"$PKGTOOL" verify "$INSTALLER"
"$PKGTOOL" inspect "$INSTALLER" | sed -n '1,25p'
echo "   ..."

# shellcheck source=scripts/wine.sh
source scripts/wine.sh
SESSION=$OUT/wine
orv_wine_fresh_prefix "$SESSION"
orv_wine_start "$SESSION"
trap 'orv_wine_stop "$SESSION"' EXIT
PREFIX=$(orv_wine_prefix "$SESSION")

# What the prefix holds before the installation, to compare after the
# uninstallation: every file and folder, and the registry's values.
orv_prefix_state() {
  (cd "$PREFIX/drive_c" && find . -path './users/*/Temp' -prune -o -path './windows/temp' -prune \
     -o -path './windows/Installer' -prune -o -print | sort) > "$1.tree"
  for hive in system user; do
    grep -v -e '^#time=' -e '^\[.*\] [0-9]*$' "$PREFIX/$hive.reg" | grep -v -i -e 'PendingFileRenameOperations' \
      -e '^"MRU' -e 'Explorer\\\\' > "$1.$hive.reg" || true
  done
}
orv_prefix_state "$OUT/before"

echo "== installing silently under Wine: setup.exe /S /LOG=C:\\install.log"
set +e
wine "$INSTALLER" /S '/LOG=C:\install.log'
code=$?
set -e
echo "   exit code: $code"
orv_wine_stop "$SESSION"
trap - EXIT

echo "== the install log"
if [ -f "$PREFIX/drive_c/install.log" ]; then iconv -f CP1252 -t UTF-8 "$PREFIX/drive_c/install.log"; else echo "   (no log written)"; fi

TARGET="$PREFIX/drive_c/Program Files/Example Co/Northwind Notes"
echo "== installed files under C:\\Program Files\\Example Co\\Northwind Notes"
if [ -d "$TARGET" ]; then (cd "$TARGET" && find . -type f -printf '   %-40p %8s bytes  %TY-%Tm-%Td %TH:%TM\n' | sort); else echo "   (none)"; fi

echo "== registry values written (HKLM, uninstall key)"
grep -A8 -i 'Uninstall\\\\Northwind' "$PREFIX/system.reg" 2>/dev/null | sed 's/^/   /' || echo "   (none)"
echo "== per-user values (HKCU\\Software\\Example Co\\Northwind Notes), the component's among them"
grep -A6 -i '^\[Software\\\\Example Co\\\\Northwind Notes\]' "$PREFIX/user.reg" 2>/dev/null | sed 's/^/   /' || echo "   (none)"
echo "== font recorded in the Fonts key"
grep -i '"Northwind Sans' "$PREFIX/system.reg" 2>/dev/null | sed 's/^/   /' || echo "   (none)"
echo "== INI file and the command's note"
for f in "$TARGET/NorthwindNotes.ini" "$TARGET/Notes/installed.txt"; do
  if [ -f "$f" ]; then sed 's/\r$//; s/^/   /' "$f"; else echo "   (no $(basename "$f"))"; fi
done
echo "== shortcuts"
find "$PREFIX/drive_c" -iname '*northwind*.lnk' -printf '   %P\n' 2>/dev/null || true
echo "== uninstall log"
if [ -f "$TARGET/Uninstall.ini" ]; then sed 's/\r$//; s/^/   /' "$TARGET/Uninstall.ini" | head -200; else echo "   (none)"; fi
echo "== uninstaller trailer (image size, log path)"
python3 - "$TARGET/Uninstall.exe" <<'PY' || echo "   (none)"
import struct, sys
data = open(sys.argv[1], "rb").read()
(length,) = struct.unpack("<H", data[-2:])
(size,) = struct.unpack("<I", data[-6 - length:-2 - length])
print("   %d-byte header image, log %s" % (size, data[-2 - length:-2].decode("cp1252")))
PY
echo "== work folder after the run (each run makes its own: \$inst and a random part)"
if ls -d "$PREFIX"/drive_c/users/*/Temp/\$inst* 2>/dev/null; then echo "   still there"; else echo "   removed"; fi

echo "== uninstalling silently: Uninstall.exe /S /LOG=C:\\uninstall.log"
orv_wine_start "$SESSION"
trap 'orv_wine_stop "$SESSION"' EXIT
set +e
wine 'C:\Program Files\Example Co\Northwind Notes\Uninstall.exe' /S '/LOG=C:\uninstall.log'
code=$?
set -e
echo "   exit code: $code"
# The installed uninstaller ends when the removal is done; its copy removes
# the installed program and the log after it, so wait for every process.
wineserver -w
orv_wine_stop "$SESSION"
trap - EXIT
echo "== the uninstall log of the run"
if [ -f "$PREFIX/drive_c/uninstall.log" ]; then iconv -f CP1252 -t UTF-8 "$PREFIX/drive_c/uninstall.log" | sed 's/^/   /'; rm -f "$PREFIX/drive_c/uninstall.log" "$PREFIX/drive_c/install.log"; fi
orv_prefix_state "$OUT/after"
echo "== the prefix after the uninstallation, against before the installation (no lines: the same)"
for part in tree system.reg user.reg; do
  echo "   -- $part"
  diff "$OUT/before.$part" "$OUT/after.$part" | sed 's/^/   /' || true
done

echo "== the wizard, clicked through under Wine with the automation driver (Next on every page)"
python3 scripts/demo_wizard.py "$INSTALLER" "$OUT/wizard"
echo "== the same wizard on a screen of 144 dots per inch (150 %), laid out and drawn at that size"
python3 scripts/demo_wizard.py "$INSTALLER" "$OUT/wizard" 144 >/dev/null
echo "   contact sheet: $OUT/wizard/pages-144dpi/contact-sheet.png"
echo "   (open the contact sheets to see the whole wizard at a glance)"
exit "$code"
