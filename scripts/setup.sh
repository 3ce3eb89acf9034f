#!/usr/bin/env bash
# Prepares a machine for building and testing: Debian packages, a static
# liblzma for the Windows target, and a template Wine prefix. Idempotent:
# every step checks whether its result is already there, so a second run
# costs a few seconds.
set -euo pipefail

CACHE=${ORV_CACHE:-/var/cache/orvanta}
MINGW_PREFIX="$CACHE/mingw32"
WINE_TEMPLATE="$CACHE/wine-template"
XZ_STAMP="$MINGW_PREFIX/.xz-built"
# shellcheck source=scripts/wine.sh
source "$(dirname "$0")/wine.sh"

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang
  g++-mingw-w64-i686-posix libz-mingw-w64-dev binutils-mingw-w64-i686
  dpkg-dev googletest libgtest-dev liblzma-dev zlib1g-dev nlohmann-json3-dev
  xz-utils wine wine32:i386 fonts-wine xvfb xauth xdotool imagemagick
  python3
  fonts-dejavu-core  # fonts a Wine prefix does not already hold, for the font tests
  nsis  # another installer, for the installation bench to compare against
)

log() { printf '[setup] %s\n' "$*" >&2; }

missing_packages() {
  local p out=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || out+=("$p")
  done
  printf '%s\n' "${out[@]}"
}

enable_i386() {
  dpkg --print-foreign-architectures | grep -qx i386 && return 1
  log "enabling the i386 architecture"
  dpkg --add-architecture i386
}

# deb-src entries for the same suites as the deb entries, so that the xz-utils
# source package can be fetched; added only when there is none yet.
enable_deb_src() {
  grep -rqs '^\s*Types:.*deb-src\|^\s*deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/ && return 1
  local src=/etc/apt/sources.list.d/debian.sources
  [ -f "$src" ] || { log "no $src to derive deb-src entries from"; return 1; }
  log "adding deb-src entries"
  sed 's/^Types: deb$/Types: deb-src/' "$src" > /etc/apt/sources.list.d/orvanta-src.sources
}

install_packages() {
  local changed=0
  enable_i386 && changed=1
  enable_deb_src && changed=1
  local miss; miss=$(missing_packages)
  if [ -n "$miss" ] || [ $changed = 1 ]; then
    log "apt-get update"
    apt-get update -qq
  fi
  if [ -n "$miss" ]; then
    log "installing: $(echo $miss)"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $miss >/dev/null
  fi
}

build_liblzma() {
  [ -f "$XZ_STAMP" ] && return 0
  log "building static liblzma for i686-w64-mingw32"
  local work="$CACHE/xz-src"
  rm -rf "$work"; mkdir -p "$work"
  ( cd "$work" && apt-get source -qq xz-utils >/dev/null 2>&1 )
  local dir; dir=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'xz-utils-*' | head -n1)
  [ -n "$dir" ] || { log "apt-get source xz-utils failed"; exit 1; }
  ( cd "$dir" && ./configure -q --host=i686-w64-mingw32 --prefix="$MINGW_PREFIX" \
      --disable-shared --enable-static --disable-xz --disable-xzdec --disable-lzmadec \
      --disable-lzmainfo --disable-lzma-links --disable-scripts --disable-doc --disable-nls \
      CFLAGS="-O2" >/dev/null && make -s -j"$(nproc)" >/dev/null && make -s install >/dev/null )
  rm -rf "$work"
  touch "$XZ_STAMP"
}

make_wine_template() {
  if [ -f "$WINE_TEMPLATE/.ready" ]; then
    # A template made before its user folders were kept inside it.
    orv_wine_plain_user_folders "$WINE_TEMPLATE"
    return 0
  fi
  log "making the template Wine prefix"
  rm -rf "$WINE_TEMPLATE"
  export WINEPREFIX="$WINE_TEMPLATE" WINEARCH=win32 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  env -u DISPLAY wineboot -i >/dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  mkdir -p "$WINE_TEMPLATE/drive_c/windows/Fonts"
  cp /usr/share/wine/fonts/*.ttf "$WINE_TEMPLATE/drive_c/windows/Fonts/" 2>/dev/null || true
  wineserver -w
  orv_wine_plain_user_folders "$WINE_TEMPLATE"
  touch "$WINE_TEMPLATE/.ready"
}

mkdir -p "$CACHE"
install_packages
build_liblzma
make_wine_template
log "ready (cache: $CACHE)"
