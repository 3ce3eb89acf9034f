# The installation bench: silent installations of the payload, timed until
# the installing command returns.
#   (a) our setup program, `setup.exe /S`, under Wine
#   (b) an NSIS installer of the same files (solid LZMA, 8 MiB dictionary),
#       `/S /D=C:\target`, under Wine in the same conditions
#   (c) natively, xz decoding a raw LZMA1 tar of the same files into tar -x,
#       on one CPU
# Each Wine round starts from a fresh copy of the template prefix with its
# display and wineserver already up, so that both installers pay the same
# start-up. In the same rounds, the wizard rows (bench/wizard_round.py): the
# time to the first wizard page, ours against an NSIS installer with the
# modern welcome page, and our installation clicked through the installing
# page against our silent one. Sourced by bench/run.sh after common.sh.

source "$ROOT/scripts/wine.sh"

TARGET_WINDOWS='C:\target'
WINE_SESSION=$BENCH_DIR/wine
XZ_RAW_OPTIONS=(--format=raw --lzma1=lc=3,lp=0,pb=2,dict=8MiB)
XZ_PACK_OPTIONS=(--format=raw --lzma1=preset=6,lc=3,lp=0,pb=2,dict=8MiB)

# setup.exe from a Windows build folder of the bench's own, and the package
# tool from the bench's native one.
install_build_programs() {
  local windows=$BENCH_DIR/windows
  say "building the package tool and setup.exe"
  bench_build pkgtool
  if [ ! -f "$windows/build.ninja" ]; then
    cmake --preset windows -B "$windows" >"$BENCH_DIR/configure-windows.log" 2>&1 ||
      die "configuring the Windows build failed, see $BENCH_DIR/configure-windows.log"
  fi
  cmake --build "$windows" -j"${JOBS:-2}" --target setup orvdrive >"$BENCH_DIR/build-windows.log" 2>&1 ||
    die "building setup.exe failed, see $BENCH_DIR/build-windows.log"
  PKGTOOL=$BENCH_BUILD/tools/pkgtool
  STUB=$windows/src/app/setup.exe
  export ORV_DRIVER=$windows/tests/windows/orvdrive.exe
}

# A manifest that installs the listed files under C:\target, in list order,
# in one LZMA block with lc 3, lp 0, pb 2 and an 8 MiB dictionary. PAGES
# "wizard": a welcome, a ready and a finish page; otherwise the package's
# defaults.
write_manifest() {
  local list=$1 out=$2 pages=${3:-}
  python3 - "$list" "$TARGET_WINDOWS" "$pages" >"$out" <<'PY'
import json, sys
list_path, target, pages = sys.argv[1], sys.argv[2], sys.argv[3]
files = [line.rstrip("\n") for line in open(list_path) if line.strip()]
settings = {"58": target}
if pages == "wizard":
    settings.update({"111": 1, "112": 0, "115": 1, "116": 1})
manifest = {
    "product": "Bench Payload",
    "settings": settings,
    "layout": "single",
    "compression": "lzma",
    "lzma": {"lc": 3, "lp": 0, "pb": 2, "dictionary": 8 << 20},
    "files": [{"source": "files/" + f, "target": "@$&%04\\" + f.replace("/", "\\")} for f in files],
}
json.dump(manifest, sys.stdout, indent=1)
PY
}

# Our installer of the whole payload, and one of a single small file whose
# run gives the memory the program needs before it decodes much.
build_our_installers() {
  OURS=$PAYLOAD/ours-setup.exe
  OURS_SMALL=$PAYLOAD/ours-small-setup.exe
  if [ ! -f "$OURS" ] || [ "$STUB" -nt "$OURS" ] || [ "$PKGTOOL" -nt "$OURS" ]; then
    say "building our installer of the payload (LZMA; a few minutes)"
    write_manifest "$PAYLOAD/files.txt" "$PAYLOAD/ours-manifest.json"
    "$PKGTOOL" build "$PAYLOAD/ours-manifest.json" "$STUB" "$OURS.tmp" >"$BENCH_DIR/pkgtool.log" 2>&1 &&
      mv "$OURS.tmp" "$OURS" || die "pkgtool build failed, see $BENCH_DIR/pkgtool.log"
  fi
  if [ ! -f "$OURS_SMALL" ] || [ "$OURS" -nt "$OURS_SMALL" ]; then
    head -n1 "$PAYLOAD/files.txt" >"$PAYLOAD/small-files.txt"
    write_manifest "$PAYLOAD/small-files.txt" "$PAYLOAD/ours-small-manifest.json"
    "$PKGTOOL" build "$PAYLOAD/ours-small-manifest.json" "$STUB" "$OURS_SMALL" >>"$BENCH_DIR/pkgtool.log" 2>&1 ||
      die "pkgtool build failed, see $BENCH_DIR/pkgtool.log"
  fi
}

# The payload with wizard pages: the same files in the same block, built
# apart because the pages are settings of the setup-data block.
build_our_wizard_installer() {
  OURS_WIZARD=$PAYLOAD/ours-wizard-setup.exe
  [ -f "$OURS_WIZARD" ] && [ "$OURS" -ot "$OURS_WIZARD" ] && return 0
  say "building our installer of the payload with wizard pages (LZMA; a few minutes)"
  write_manifest "$PAYLOAD/files.txt" "$PAYLOAD/ours-wizard-manifest.json" wizard
  "$PKGTOOL" build "$PAYLOAD/ours-wizard-manifest.json" "$STUB" "$OURS_WIZARD.tmp" >>"$BENCH_DIR/pkgtool.log" 2>&1 &&
    mv "$OURS_WIZARD.tmp" "$OURS_WIZARD" || die "pkgtool build failed, see $BENCH_DIR/pkgtool.log"
}

# NSIS with the modern user interface: its welcome page, then the files.
build_nsis_mui_installer() {
  NSIS_MUI=$PAYLOAD/nsis-mui-setup.exe
  [ -f "$NSIS_MUI" ] && return 0
  command -v makensis >/dev/null || die "makensis is missing (scripts/setup.sh installs nsis)"
  say "building the NSIS installer with the modern welcome page (solid LZMA; a few minutes)"
  cat >"$PAYLOAD/bench-mui.nsi" <<NSI
!include "MUI2.nsh"
Name "Bench Payload"
OutFile "$NSIS_MUI.tmp"
SetCompressor /SOLID lzma
SetCompressorDictSize 8
InstallDir "$TARGET_WINDOWS"
RequestExecutionLevel user
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
Section
  SetOutPath "\$INSTDIR"
  File /r "$PAYLOAD_FILES/*"
SectionEnd
NSI
  makensis -V2 "$PAYLOAD/bench-mui.nsi" >"$BENCH_DIR/makensis-mui.log" 2>&1 && mv "$NSIS_MUI.tmp" "$NSIS_MUI" ||
    die "makensis failed, see $BENCH_DIR/makensis-mui.log"
}

build_nsis_installer() {
  NSIS=$PAYLOAD/nsis-setup.exe
  [ -f "$NSIS" ] && return 0
  command -v makensis >/dev/null || die "makensis is missing (scripts/setup.sh installs nsis)"
  say "building the NSIS installer of the payload (solid LZMA; a few minutes)"
  cat >"$PAYLOAD/bench.nsi" <<NSI
Name "Bench Payload"
OutFile "$NSIS.tmp"
SetCompressor /SOLID lzma
SetCompressorDictSize 8
InstallDir "$TARGET_WINDOWS"
RequestExecutionLevel user
Section
  SetOutPath "\$INSTDIR"
  File /r "$PAYLOAD_FILES/*"
SectionEnd
NSI
  makensis -V2 "$PAYLOAD/bench.nsi" >"$BENCH_DIR/makensis.log" 2>&1 && mv "$NSIS.tmp" "$NSIS" ||
    die "makensis failed, see $BENCH_DIR/makensis.log"
}

# The payload as a tar in list order, compressed as raw LZMA1 with the same
# options as our block.
build_tar_stream() {
  TAR_STREAM=$PAYLOAD/payload.tar.lzma1
  [ -f "$TAR_STREAM" ] && return 0
  say "building the raw LZMA1 tar of the payload (a few minutes)"
  tar -cf - -C "$PAYLOAD_FILES" -T "$PAYLOAD/files.txt" | xz "${XZ_PACK_OPTIONS[@]}" -c >"$TAR_STREAM.tmp" &&
    mv "$TAR_STREAM.tmp" "$TAR_STREAM" || die "building the tar stream failed"
}

# True when every listed file is in FOLDER with the payload's total size.
installed_whole() {
  local folder=$1 bytes
  bytes=$(cd "$folder" 2>/dev/null && tr '\n' '\0' <"$PAYLOAD/files.txt" |
          du -cb --apparent-size --files0-from=- 2>/dev/null | tail -n1 | cut -f1) || return 1
  [ "$bytes" = "$PAYLOAD_BYTES" ]
}

# True when every listed file in FOLDER has the payload's bytes.
installed_exactly() {
  local folder=$1 file
  while IFS= read -r file; do
    cmp -s "$PAYLOAD_FILES/$file" "$folder/$file" || { say "differs: $file"; return 1; }
  done <"$PAYLOAD/files.txt"
}

# Runs one installer under Wine in a fresh prefix; prints the wall time in
# microseconds. NAME's figures go to WORK/NAME.out.*; the installed folder is
# checked (FULL: byte for byte) and then removed with the prefix.
wine_install() {
  local work=$1 name=$2 installer=$3 check=$4; shift 4
  orv_wine_stop "$WINE_SESSION" >/dev/null 2>&1
  orv_wine_fresh_prefix "$WINE_SESSION" && orv_wine_start "$WINE_SESSION" || die "cannot start Wine"
  local wall code=0
  wall=$(timed "$work/$name.out" wine "$installer" "$@") || code=$?
  local target; target=$(orv_wine_prefix "$WINE_SESSION")/drive_c/target
  orv_wine_stop "$WINE_SESSION"
  [ $code = 0 ] || die "$name: the installer failed (see $work/$name.out)"
  check_installed "$name" "$target" "$check"
  echo "$wall"
}

native_install() {
  local work=$1 check=$2
  local target=$BENCH_DIR/tar-target
  rm -rf "$target"; mkdir -p "$target"
  local wall
  wall=$(timed "$work/tar.out" taskset -c 0 sh -c 'stream=$1 target=$2; shift 2; xz "$@" -dc "$stream" | tar -x -C "$target"' \
         sh "$TAR_STREAM" "$target" "${XZ_RAW_OPTIONS[@]}") || die "xz | tar failed"
  check_installed "xz | tar" "$target" "$check"
  rm -rf "$target"
  echo "$wall"
}

check_installed() {
  local name=$1 folder=$2 check=$3
  case $check in
    whole) installed_whole "$folder" || die "$name: the installed files are not the payload's" ;;
    exact) installed_exactly "$folder" || die "$name: the installed files are not the payload's" ;;
  esac
}

# The installation's check of the file data, the same code as in setup.exe,
# run natively over our installer; appends its time to WORK/precheck.us.
precheck() {
  local work=$1
  "$BENCH_BUILD/bench/orv_bench_block" precheck "$OURS" "$FILE_COUNT" >"$work/precheck.out" 2>&1 ||
    die "the file-data check failed: $(cat "$work/precheck.out")"
  sed -n 's/.* in \([0-9.]*\) s.*/\1/p' "$work/precheck.out" | awk '{ printf "%d\n", $1 * 1e6 }' >>"$work/precheck.us"
}

# The same check inside setup.exe under Wine, from the time stamps of the
# program's own log: from the end of the start-up to the check's verdict,
# against the whole logged run. Logging every file costs time, so this run is
# an extra one, made once. Writes "check run" in microseconds to WORK/logged.us.
logged_precheck() {
  local work=$1
  wine_install "$work" logged "$OURS" none /S '/LOG=C:\bench.log' >/dev/null || exit 1
  log_span "$(orv_wine_prefix "$WINE_SESSION")/drive_c/bench.log" >"$work/logged.us" ||
    die "the program's log holds no file-data check (see $work/logged.out)"
}

# From a log whose lines start with a date and a time of day: the time from
# "start-up done" to "file data check" and from the first line to "end:".
log_span() {
  awk '
    function at(line) { split(substr(line, 12, 12), t, ":"); return (t[1] * 3600 + t[2] * 60 + t[3]) * 1e6 }
    NR == 1 { first = at($0) }
    /start-up done/ { ready = at($0) }
    /file data check:/ { checked = at($0) }
    / end: / { last = at($0) }
    END { if (!ready || !checked || !last) exit 1; printf "%d %d\n", checked - ready, last - first }' "$1"
}

# One round: (a), (b), (c), then the small installer for the memory baseline,
# and the file-data check alone. The warm-up round checks every byte
# installed; the others check sizes.
install_round() {
  local work=$1 check=$2 wall
  wall=$(wine_install "$work" ours "$OURS" "$check" /S) || exit 1
  keep_figures "$work" ours "$wall"
  wall=$(wine_install "$work" nsis "$NSIS" "$check" /S "/D=$TARGET_WINDOWS") || exit 1
  keep_figures "$work" nsis "$wall"
  wall=$(native_install "$work" "$check") || exit 1
  keep_figures "$work" tar "$wall"
  wall=$(wine_install "$work" small "$OURS_SMALL" none /S) || exit 1
  keep_figures "$work" small "$wall"
  precheck "$work"
  wizard_round "$work"
}

# The wizard rows of this round; the round number alternates who goes first.
wizard_round() {
  local work=$1
  WIZARD_ROUNDS=$((${WIZARD_ROUNDS:-0} + 1))
  orv_wine_stop "$WINE_SESSION" >/dev/null 2>&1
  echo "$PAYLOAD_BYTES" >"$work/payload-bytes"
  cp "$PAYLOAD/files.txt" "$work/payload-files"
  ORV_E2E_WORK=$BENCH_DIR ORV_E2E_ARTIFACTS=$BENCH_DIR/artifacts \
    python3 "$ROOT/bench/wizard_round.py" "$work" "$OURS_WIZARD" "$NSIS_MUI" "$TARGET_WINDOWS" "$WIZARD_ROUNDS" \
    >"$work/wizard.out" 2>&1 || die "the wizard rows failed, see $work/wizard.out"
}

install_bench() {
  install_build_programs
  build_our_installers
  build_our_wizard_installer
  build_nsis_installer
  build_nsis_mui_installer
  build_tar_stream
  local work=$BENCH_DIR/install-rounds
  rm -rf "$work"; mkdir -p "$work"
  say "install bench: one warm-up round checking every byte, then $ROUNDS rounds of (a) ours, (b) NSIS, (c) xz | tar"
  install_round "$work" exact
  rm -f "$work"/*.us "$work"/*.cpu "$work"/*.rss
  WIZARD_ROUNDS=0
  local i
  for ((i = 1; i <= ROUNDS; i++)); do
    say "round $i of $ROUNDS"
    install_round "$work" whole
  done
  logged_precheck "$work"
  install_report "$work"
}

# The wizard rows alone, for tuning the interactive installation: the same
# installers and rounds as in the install bench, without the silent rows.
wizard_bench() {
  install_build_programs
  build_our_installers
  build_our_wizard_installer
  build_nsis_mui_installer
  local work=$BENCH_DIR/wizard-rounds
  rm -rf "$work"; mkdir -p "$work"
  say "wizard bench: $ROUNDS rounds of the wizard rows"
  WIZARD_ROUNDS=0
  local i
  for ((i = 1; i <= ROUNDS; i++)); do
    say "round $i of $ROUNDS"
    wizard_round "$work"
  done
  wizard_report "$work"
}

install_report() {
  local work=$1 name
  local -A wall cpu rss
  for name in ours nsis tar small; do
    wall[$name]=$(median <"$work/$name.us"); cpu[$name]=$(median <"$work/$name.cpu"); rss[$name]=$(median <"$work/$name.rss")
  done
  local growth=$((rss[ours] - rss[small])) check logged_check logged_run
  check=$(median <"$work/precheck.us")
  read -r logged_check logged_run <"$work/logged.us"
  cat <<REPORT
== install bench: medians of $ROUNDS alternating rounds: wall time until the command returned, and the
   CPU time (user + system) of the installing processes (under Wine: not the wineserver's)
payload:          $FILE_COUNT files, $PAYLOAD_BYTES bytes
(a) ours:         $(seconds "${wall[ours]}") s wall, $(seconds "${cpu[ours]}") s CPU   wine setup.exe /S ($(stat -c %s "$OURS") bytes, one LZMA block, lc 3, lp 0, pb 2, 8 MiB)
(b) NSIS:         $(seconds "${wall[nsis]}") s wall, $(seconds "${cpu[nsis]}") s CPU   wine nsis-setup.exe /S /D=$TARGET_WINDOWS ($(stat -c %s "$NSIS") bytes, SetCompressor /SOLID lzma, SetCompressorDictSize 8)
(c) xz | tar:     $(seconds "${wall[tar]}") s wall, $(seconds "${cpu[tar]}") s CPU   taskset -c 0: xz ${XZ_RAW_OPTIONS[*]} -dc | tar -x ($(stat -c %s "$TAR_STREAM") bytes)
(a)/(b):          $(ratio "${wall[ours]}" "${wall[nsis]}") wall, $(ratio "${cpu[ours]}" "${cpu[nsis]}") CPU   (target <= 0.8)
(a)/(c):          $(ratio "${wall[ours]}" "${wall[tar]}") wall, $(ratio "${cpu[ours]}" "${cpu[tar]}") CPU   (target <= 1.3)
file-data check:  $(seconds "$check") s = $(percent "$check" "${wall[ours]}") % of (a)   (target < 5 %; the program's own check, timed natively over the installer)
                  under Wine: $(seconds "$logged_check") s of the logged run's $(seconds "$logged_run") s (first line to end) = $(percent "$logged_check" "$logged_run") %   (from the program's /LOG= time stamps, one extra run)
our peak memory:  $(mib "$growth") MiB over the same program installing one small file (peak RSS $(mib "${rss[ours]}") MiB against $(mib "${rss[small]}") MiB; NSIS $(mib "${rss[nsis]}") MiB)
                  target: <= dictionary + 16 MiB = 24.0 MiB
REPORT
  wizard_report "$work"
}

wizard_report() {
  local work=$1 first_ours first_nsis interactive silent
  first_ours=$(median <"$work/first-ours.us"); first_nsis=$(median <"$work/first-nsis.us")
  interactive=$(median <"$work/interactive.us"); silent=$(median <"$work/silent-logged.us")
  cat <<REPORT
== wizard rows, in the same rounds (a fresh prefix each, display and wineserver up; medians of $ROUNDS)
first page:       ours $(seconds "$first_ours") s, NSIS $(seconds "$first_nsis") s, ours/NSIS $(ratio "$first_ours" "$first_nsis")   (target <= 1.0)
                  from starting the installer to its first wizard page on the screen (ours: its welcome page,
                  one language; NSIS: the modern welcome page of $(stat -c %s "$NSIS_MUI") bytes); a driver looks every 5 ms
interactive:      $(seconds "$interactive") s through the installing page against $(seconds "$silent") s silent = $(ratio "$interactive" "$silent")   (target <= 1.05)
                  the same payload and installer, both with /LOG=: from the installing page to the finish page, and
                  from the end of the start-up to the end of the installation, by the program's own time stamps
REPORT
}
