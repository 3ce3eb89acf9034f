#!/usr/bin/env bash
# Runs fuzz targets for a bounded time each, one after another, on a copy of
# their seeds (the committed corpus in tests/fuzz/corpus/<name> and the seeds
# the build made in <targets folder>/seeds/<name>), and fails when a target
# reports a crash, a hang, a leak, running out of memory or a sanitizer
# finding. Builds nothing.
# Usage: tests/fuzz/run.sh [folder of the built targets [target...]]
#   (default build/fuzz/tests/fuzz and every fuzz_* program in it)
# FUZZ_SECONDS sets the time per target (default 20); findings are kept in
# <targets folder>/fuzz-findings/<name>/. With FUZZ_REPORT set, a line
# "target executions findings" is appended to that file for each target.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../../build/fuzz/tests/fuzz}" 2>/dev/null && pwd) || { echo "no such folder: ${1:-}"; exit 2; }
shift $(( $# > 0 ? 1 : 0 ))
seconds=${FUZZ_SECONDS:-20}
findings=$bin/fuzz-findings
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in "$bin"/fuzz_*; do
    case $(basename "$program") in fuzz_make_*) continue ;; esac
    [ -x "$program" ] && [ -f "$program" ] && targets+=("$(basename "$program")")
  done
  [ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $bin"; exit 2; }
fi
# The simulated machines of the engine's targets live under TMPDIR: memory
# when there is some, so that a run costs no disk writes.
work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  if [ ! -x "$bin/$target" ]; then
    echo "$target: not built in $bin"
    status=1
    continue
  fi
  mkdir -p "$work/$name/corpus" "$work/$name/artifacts" "$work/$name/tmp"
  for seeds in "$here/corpus/$name" "$bin/seeds/$name"; do
    [ -d "$seeds" ] && cp "$seeds"/* "$work/$name/corpus/"
  done
  TMPDIR="$work/$name/tmp" "$bin/$target" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
    -max_len=20000 -print_final_stats=1 -artifact_prefix="$work/$name/artifacts/" "$work/$name/corpus" \
    >"$work/$name/log" 2>&1
  rc=$?
  runs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$work/$name/log")
  found=$(ls -A "$work/$name/artifacts" | wc -l)
  if [ "$rc" -ne 0 ] && [ "$found" -eq 0 ]; then found=1; fi
  [ -n "${FUZZ_REPORT:-}" ] && echo "$target ${runs:-0} $found" >>"$FUZZ_REPORT"
  if [ "$found" -ne 0 ]; then
    echo "$target: FAILED (exit $rc) after ${runs:-?} inputs; findings in $findings/$name"
    mkdir -p "$findings/$name"
    cp "$work/$name/artifacts"/* "$work/$name/log" "$findings/$name/" 2>/dev/null
    grep -E 'ERROR|SUMMARY|runtime error|deadly signal|timeout|out-of-memory' "$work/$name/log" | head -n 20
    status=1
  else
    echo "$target: ok, ${runs:-?} inputs in ${seconds} s, corpus $(ls "$work/$name/corpus" | wc -l) files"
  fi
  rm -rf "$work/$name"
done
exit $status
