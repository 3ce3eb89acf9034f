#!/usr/bin/env bash
# The benchmarks: they print figures and judge nothing (they are not tests).
#
#   bash bench/run.sh [decode|install|wizard|all]     (default: all)
#
#   decode   our block reader against xz decoding the same raw LZMA1 data of a
#            deterministic ~150 MB payload; the reader's peak memory; the cost
#            of the CRC-only walk over the block's chunks
#   wizard   the install bench's wizard rows alone: time to the first wizard
#            page against NSIS, the installation through the installing page
#            against the silent one
#   install  silent installations of the same payload under Wine: our setup
#            program against an NSIS installer and against xz | tar natively
#
# ROUNDS (default 5) sets the number of timed rounds; BENCH_DIR (default
# build/bench) holds the build, the cached payload and the round logs.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/bench/common.sh"
source "$ROOT/bench/decode.sh"
source "$ROOT/bench/install.sh"

main() {
  local which=${1:-all}
  case $which in
    decode|install|wizard|all) ;;
    *) die "usage: bash bench/run.sh [decode|install|wizard|all]" ;;
  esac
  mkdir -p "$BENCH_DIR"
  bench_build
  bench_payload
  case $which in
    decode|all) decode_bench ;;
  esac
  case $which in
    install|all) install_bench ;;
    wizard) wizard_bench ;;
  esac
}

main "$@"
