#!/usr/bin/env bash
# Runs every test level: native unit and engine tests, the same under
# AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets for a
# bounded time, and the Windows tests and end-to-end installers under Wine.
# Sets the machine up first (scripts/setup.sh), so it works on a fresh clone.
set -uo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
LOGDIR=build/test-logs
mkdir -p "$LOGDIR"

bash scripts/setup.sh || { echo "setup failed"; exit 1; }

status=0
passed=0
failed=0

# Runs one ctest preset after building it, and adds its counts to the totals.
run_level() {
  local preset=$1 label=$2
  echo "== $label"
  if ! { cmake --preset "$preset" >"$LOGDIR/$preset-configure.log" 2>&1 &&
         cmake --build --preset "$preset" -j"$JOBS" >"$LOGDIR/$preset-build.log" 2>&1; }; then
    echo "   build failed; see $LOGDIR/$preset-*.log"
    tail -n 30 "$LOGDIR/$preset-build.log" "$LOGDIR/$preset-configure.log" 2>/dev/null
    status=1; failed=$((failed + 1)); return
  fi
  ctest --preset "$preset" -j"$JOBS" --timeout 600 >"$LOGDIR/$preset-ctest.log" 2>&1 || status=1
  grep -E 'tests passed|tests failed|Failed|\*\*\*' "$LOGDIR/$preset-ctest.log" | tail -n 40
  local line total bad
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$LOGDIR/$preset-ctest.log" | tail -n1)
  if [ -n "$line" ]; then
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.*, ([0-9]+) tests? failed.*/\1/' <<<"$line")
    passed=$((passed + total - bad)); failed=$((failed + bad))
  else
    echo "   no test ran"; status=1; failed=$((failed + 1))
  fi
}

start=$(date +%s)
run_level native "native tests"
run_level native-asan "native tests under ASan and UBSan"
run_level fuzz "fuzz targets (bounded time)"
run_level windows "Windows tests and end-to-end installers under Wine"
echo "== took $(( $(date +%s) - start )) s"
echo "tests: $passed passed, $failed failed"
exit $status
