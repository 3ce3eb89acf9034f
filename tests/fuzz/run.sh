#!/usr/bin/env bash
# Runs each fuzz target for a bounded time on a copy of its seed corpus, and
# fails when a target reports a crash, a hang, a leak, running out of memory
# or a sanitizer finding. Builds nothing.
# Usage: tests/fuzz/run.sh [folder of the built targets]   (default build/fuzz/tests/fuzz)
# FUZZ_SECONDS sets the time per target (default 20); findings are kept in
# <targets folder>/fuzz-findings/.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../../build/fuzz/tests/fuzz}" 2>/dev/null && pwd) || { echo "no such folder: ${1:-}"; exit 2; }
seconds=${FUZZ_SECONDS:-20}
findings=$bin/fuzz-findings
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
for target in fuzz_block_reader fuzz_package_reader; do
  name=${target#fuzz_}
  if [ ! -x "$bin/$target" ]; then
    echo "$target: not built in $bin"
    status=1
    continue
  fi
  mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
  cp "$here/corpus/$name"/* "$work/$name/corpus/"
  "$bin/$target" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -max_len=20000 \
    -print_final_stats=1 -artifact_prefix="$work/$name/artifacts/" "$work/$name/corpus" \
    >"$work/$name/log" 2>&1
  rc=$?
  if [ "$rc" -ne 0 ] || [ -n "$(ls -A "$work/$name/artifacts")" ]; then
    echo "$target: FAILED (exit $rc); findings in $findings/$name"
    mkdir -p "$findings/$name"
    cp "$work/$name/artifacts"/* "$work/$name/log" "$findings/$name/" 2>/dev/null
    grep -E 'ERROR|SUMMARY|runtime error|deadly signal|timeout|out-of-memory' "$work/$name/log" | head -n 20
    status=1
  else
    runs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$work/$name/log")
    echo "$target: ok, ${runs:-?} inputs in ${seconds} s, corpus $(ls "$work/$name/corpus" | wc -l) files"
  fi
done
exit $status
