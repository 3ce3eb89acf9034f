#!/usr/bin/env bash
# A longer fuzz campaign: builds the fuzz preset, runs every fuzz target one
# after another for the given seconds each on a copy of its seeds, and prints
# a table of the executions and the findings (crashes, hangs, running out of
# memory, sanitizer reports) of each target with the totals. Exits 1 when
# anything was found; the findings are kept in
# build/fuzz/tests/fuzz/fuzz-findings/<target>/.
# Usage: scripts/fuzz.sh [seconds per target]   (default 60)
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
case $seconds in '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [seconds per target]"; exit 2 ;; esac
JOBS=${JOBS:-2}
mkdir -p build/test-logs
if ! { cmake --preset fuzz >build/test-logs/fuzz-configure.log 2>&1 &&
       cmake --build --preset fuzz -j"$JOBS" >build/test-logs/fuzz-build.log 2>&1; }; then
  echo "the fuzz build failed; see build/test-logs/fuzz-*.log"
  exit 2
fi
report=$(mktemp)
trap 'rm -f "$report"' EXIT
start=$(date +%s)
FUZZ_SECONDS=$seconds FUZZ_REPORT=$report bash tests/fuzz/run.sh build/fuzz/tests/fuzz
status=$?
echo
printf '%-22s %14s %9s\n' target executions findings
total=0
found=0
while read -r target runs findings; do
  printf '%-22s %14s %9s\n' "$target" "$runs" "$findings"
  total=$((total + runs))
  found=$((found + findings))
done <"$report"
printf '%-22s %14s %9s\n' total "$total" "$found"
echo "$(wc -l <"$report") targets, $seconds s each, $(( $(date +%s) - start )) s in all"
exit $status
