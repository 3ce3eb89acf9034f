#!/usr/bin/env bash
# Wine for the Windows tests. A session is a folder holding a Wine prefix
# copied from the template prefix, and while the session runs, a virtual X
# display and a wineserver kept alive across all the programs of a test run
# (Debian's wineserver otherwise exits after the last process, so that every
# start is cold). One display per session: Wine's desktop process stays bound
# to the display it started on.
#
# Source it for the orv_wine_* functions, or run it:
#   wine.sh start SESSION          make the prefix when missing, start the display
#                                  and the wineserver
#   wine.sh exec SESSION PROGRAM [ARGS...]
#                                  run a Windows program in the session (making the
#                                  prefix when missing); the exit code is the
#                                  program's; without a started session there is no
#                                  display, which is enough for console programs
#   wine.sh stop SESSION           end the wineserver (which writes system.reg and
#                                  user.reg) and the display
#   wine.sh fresh SESSION          replace the session's prefix with a fresh copy
#   wine.sh display SESSION        print the session's DISPLAY value

ORV_WINE_TEMPLATE=${ORV_WINE_TEMPLATE:-${ORV_CACHE:-/var/cache/orvanta}/wine-template}

orv_wine_prefix() { printf '%s/prefix' "$(realpath -m "$1")"; }

# The environment of every Wine run: 32-bit, quiet, no Mono or Gecko prompts,
# no menu entries written into the host's desktop, and the session's display.
orv_wine_env() {
  export WINEPREFIX; WINEPREFIX=$(orv_wine_prefix "$1")
  export WINEARCH=win32 WINEDEBUG=${ORV_WINEDEBUG:--all}
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  local display; display=$(orv_wine_display "$1") && export DISPLAY="$display" || unset DISPLAY
}

# A new prefix links the user's Desktop, Documents and other folders to the
# machine's home folder, so a shortcut a test creates on the desktop would land
# there. Each such link becomes a plain folder inside the prefix.
orv_wine_plain_user_folders() {
  local link target
  for link in "$1"/drive_c/users/*/*; do
    [ -L "$link" ] || continue
    target=$(readlink -f "$link")
    case "$target" in "$(realpath -m "$1")"/*) continue ;; esac
    rm -f "$link" && mkdir -p "$link"
  done
}

# Replaces the session's prefix with a copy of the template; the copy is made
# beside it and moved into place, so nobody ever sees half a prefix.
orv_wine_fresh_prefix() {
  local prefix; prefix=$(orv_wine_prefix "$1")
  [ -f "$ORV_WINE_TEMPLATE/.ready" ] || {
    echo "wine.sh: no template prefix at $ORV_WINE_TEMPLATE (run scripts/setup.sh)" >&2
    return 1
  }
  mkdir -p "$(dirname "$prefix")"
  local staging="$prefix.new.$$"
  rm -rf "$staging"
  cp -a "$ORV_WINE_TEMPLATE" "$staging" || return 1
  orv_wine_plain_user_folders "$staging"
  rm -rf "$prefix"
  mv "$staging" "$prefix"
}

# Makes the prefix unless it is there; safe when several processes ask at once.
orv_wine_ensure_prefix() {
  local session; session=$(realpath -m "$1")
  [ -f "$session/prefix/.ready" ] && return 0
  mkdir -p "$session"
  (
    flock 9
    [ -f "$session/prefix/.ready" ] || orv_wine_fresh_prefix "$session"
  ) 9>"$session/prefix.lock"
}

# True when the session's X server still runs. The recorded process id must
# still belong to an Xvfb: after a reboot it may name some other process.
orv_wine_xvfb_alive() {
  local session=$1 pid
  [ -s "$session/xvfb.pid" ] || return 1
  pid=$(cat "$session/xvfb.pid")
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xvfb ]
}

# The DISPLAY of the session's running X server; fails when there is none.
orv_wine_display() {
  local session; session=$(realpath -m "$1")
  [ -s "$session/display" ] && orv_wine_xvfb_alive "$session" || return 1
  printf ':%s' "$(cat "$session/display")"
}

# Starts Xvfb on a free display number of its own choosing (no race with other
# users of fixed or probed numbers) and waits until it is ready. Its output
# goes to a log so that callers waiting on a pipe (ctest) are not held up.
orv_wine_start_display() {
  local session; session=$(realpath -m "$1")
  orv_wine_display "$session" >/dev/null && return 0
  rm -f "$session/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp \
    3>"$session/display" </dev/null >"$session/xvfb.log" 2>&1 &
  echo $! >"$session/xvfb.pid"
  local tries
  for tries in $(seq 100); do
    [ -s "$session/display" ] && return 0
    sleep 0.1
  done
  echo "wine.sh: Xvfb did not start (see $session/xvfb.log)" >&2
  return 1
}

orv_wine_start() {
  local session=$1
  orv_wine_ensure_prefix "$session" || return 1
  orv_wine_start_display "$session" || return 1
  orv_wine_env "$session"
  # A wineserver left from an earlier run (a lingering one, or one of a run
  # that was interrupted) would refuse the new one: end it first. The new one
  # ends itself when the session has been idle for a while, in case nobody
  # stops it.
  # (Both fail when no server is running, which is no failure here; callers
  # may run under set -e.)
  wineserver -k </dev/null >/dev/null 2>&1 || true
  wineserver -w </dev/null >/dev/null 2>&1 || true
  wineserver "-p${ORV_WINE_IDLE_SECONDS:-120}" </dev/null >/dev/null 2>&1
  # The first program of a wineserver starts Wine's own services, which stay
  # as long as the server does and keep the standard handles they inherit.
  # Starting them here, with no handles worth keeping, spares the callers
  # that wait for their pipes to close (ctest) from waiting for ever.
  wine wineboot.exe </dev/null >/dev/null 2>&1
}

orv_wine_stop() {
  local session; session=$(realpath -m "$1")
  if [ -d "$session/prefix" ]; then
    orv_wine_env "$session"
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
  fi
  if orv_wine_xvfb_alive "$session"; then kill "$(cat "$session/xvfb.pid")" 2>/dev/null || true; fi
  rm -f "$session/xvfb.pid" "$session/display"
  return 0
}

orv_wine_exec() {
  local session=$1; shift
  orv_wine_ensure_prefix "$session" || return 1
  orv_wine_env "$session"
  wine "$@"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -u
  command=${1:-}; shift || true
  case "$command" in
    start) orv_wine_start "$@" ;;
    exec) orv_wine_exec "$@" ;;
    stop) orv_wine_stop "$@" ;;
    fresh) orv_wine_fresh_prefix "$@" ;;
    display) orv_wine_display "$@" && echo ;;
    *) sed -n '2,/^$/p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
  esac
fi
