# Shared pieces of the benches: building the bench programs, the cached
# payload and its file-data block, and timing commands over rounds.
# Sourced by bench/run.sh; expects ROOT (the repository) to be set.

BENCH_DIR=${BENCH_DIR:-$ROOT/build/bench}
BENCH_BUILD=$BENCH_DIR/native
ROUNDS=${ROUNDS:-5}

say() { printf '[bench] %s\n' "$*" >&2; }
die() { printf 'bench: %s\n' "$*" >&2; exit 1; }

# Builds only the bench programs (and whatever targets are asked for), in a
# build folder of the bench's own, so that a broken unit elsewhere in the
# tree or a build running in build/native does not stand in the way.
bench_build() {
  if [ ! -f "$BENCH_BUILD/build.ninja" ]; then
    cmake --preset native -B "$BENCH_BUILD" >"$BENCH_DIR/configure.log" 2>&1 ||
      die "configure failed, see $BENCH_DIR/configure.log"
  fi
  cmake --build "$BENCH_BUILD" -j"${JOBS:-2}" --target orv_bench_payload orv_bench_block "$@" \
    >"$BENCH_DIR/build.log" 2>&1 || die "build failed, see $BENCH_DIR/build.log"
}

# The payload and its block are cached per generator version: generating takes
# seconds, compressing 150 MB with LZMA takes minutes.
bench_payload() {
  local version; version=$("$BENCH_BUILD/bench/orv_bench_payload" --version)
  PAYLOAD=$BENCH_DIR/payload-v$version
  PAYLOAD_FILES=$PAYLOAD/files
  BLOCK=$PAYLOAD/block.bin
  RAW_STREAM=$PAYLOAD/block.lzma1
  if [ ! -f "$PAYLOAD/.payload-done" ]; then
    say "generating the payload (version $version) in $PAYLOAD"
    mkdir -p "$PAYLOAD"
    "$BENCH_BUILD/bench/orv_bench_payload" "$PAYLOAD" >&2 || die "payload generation failed"
    touch "$PAYLOAD/.payload-done"
  fi
  if [ ! -f "$PAYLOAD/.block-done" ]; then
    say "building the file-data block (LZMA lc 3, lp 0, pb 2, 8 MiB; a few minutes)"
    "$BENCH_BUILD/bench/orv_bench_block" build "$PAYLOAD/files.txt" "$PAYLOAD_FILES" "$BLOCK.tmp" >&2 &&
      "$BENCH_BUILD/bench/orv_bench_block" raw "$BLOCK.tmp" "$RAW_STREAM" &&
      mv "$BLOCK.tmp" "$BLOCK" || die "building the block failed"
    touch "$PAYLOAD/.block-done"
  fi
  FILE_COUNT=$(wc -l <"$PAYLOAD/files.txt")
  PAYLOAD_BYTES=$(cd "$PAYLOAD_FILES" && tr '\n' '\0' <../files.txt | du -cb --apparent-size --files0-from=- | tail -n1 | cut -f1)
}

# Runs a command with its output to OUT, and prints its wall time in
# microseconds. OUT.rss gets the peak resident size (KiB) of the largest
# process the command waited for, OUT.cpu its CPU time (user + system, in
# microseconds): on a shared machine the CPU time suffers less from the load
# of others than the wall time does. Fails when the command fails.
timed() {
  local out=$1; shift
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f '%M %U %S' -o "$out.time" "$@" >"$out" 2>&1 || { cat "$out" >&2; return 1; }
  end=$(date +%s%N)
  local rss user system
  read -r rss user system <"$out.time"
  echo "$rss" >"$out.rss"
  awk -v u="$user" -v s="$system" 'BEGIN { printf "%d\n", (u + s) * 1e6 }' >"$out.cpu"
  echo $(((end - start) / 1000))
}

# Appends a run's figures to the round files in WORK: NAME.us (wall),
# NAME.cpu and NAME.rss.
keep_figures() {
  local work=$1 name=$2 wall=$3
  echo "$wall" >>"$work/$name.us"
  cat "$work/$name.out.cpu" >>"$work/$name.cpu"
  cat "$work/$name.out.rss" >>"$work/$name.rss"
}

# The median of the numbers on standard input.
median() {
  sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Microseconds as seconds with three decimals.
seconds() { awk -v us="$1" 'BEGIN { printf "%.3f", us / 1e6 }'; }

# a / b with three decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# a as a percentage of b with one decimal.
percent() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", 100 * a / b }'; }

# KiB as MiB with one decimal.
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
