# The block decoding bench: our block reader against xz on the same raw LZMA1
# data, the reader's peak memory, and the cost of walking the chunks' CRCs
# alone. Sourced by bench/run.sh after common.sh.

XZ_RAW=(xz --format=raw --lzma1=lc=3,lp=0,pb=2,dict=8MiB -dc)
DICTIONARY_KIB=8192

# One round: our decoder, then xz, then the CRC walk.
decode_round() {
  local work=$1 wall
  wall=$(timed "$work/ours.out" "$BENCH_BUILD/bench/orv_bench_block" decode "$BLOCK" "$FILE_COUNT") ||
    die "our decoder failed"
  keep_figures "$work" ours "$wall"
  grep -q "decoded $FILE_COUNT files, $PAYLOAD_BYTES bytes" "$work/ours.out" ||
    die "our decoder delivered other bytes than the payload's: $(cat "$work/ours.out")"
  sed -n 's/.*growth \([0-9]*\) KiB.*/\1/p' "$work/ours.out" >>"$work/growth.kib"
  wall=$(timed "$work/xz.out" sh -c 'exec "$@" >/dev/null' sh "${XZ_RAW[@]}" "$RAW_STREAM") || die "xz failed"
  keep_figures "$work" xz "$wall"
  wall=$(timed "$work/crc.out" "$BENCH_BUILD/bench/orv_bench_block" crc "$BLOCK") || die "the CRC walk failed"
  keep_figures "$work" crc "$wall"
  sed -n 's/.* in \([0-9.]*\) s.*/\1/p' "$work/crc.out" | awk '{ printf "%d\n", $1 * 1e6 }' >>"$work/crc-inside.us"
}

decode_bench() {
  local work=$BENCH_DIR/decode-rounds
  rm -rf "$work"; mkdir -p "$work"
  say "decode bench: one warm-up round, then $ROUNDS rounds alternating ours and xz"
  decode_round "$work"
  rm -f "$work"/*.us "$work"/*.cpu "$work"/*.rss "$work"/*.kib
  local i
  for ((i = 1; i <= ROUNDS; i++)); do decode_round "$work"; done
  decode_report "$work"
}

decode_report() {
  local work=$1 name
  local -A wall cpu rss
  for name in ours xz crc; do
    wall[$name]=$(median <"$work/$name.us"); cpu[$name]=$(median <"$work/$name.cpu"); rss[$name]=$(median <"$work/$name.rss")
  done
  local crc_inside growth baseline block_bytes raw_bytes
  crc_inside=$(median <"$work/crc-inside.us"); growth=$(median <"$work/growth.kib")
  baseline=$(sed -n 's/.*baseline \([0-9]*\) KiB.*/\1/p' "$work/ours.out")
  block_bytes=$(stat -c %s "$BLOCK"); raw_bytes=$(stat -c %s "$RAW_STREAM")
  cat <<REPORT
== decode bench: medians of $ROUNDS alternating rounds, whole processes (wall / CPU = user + system)
payload:          $FILE_COUNT files, $PAYLOAD_BYTES bytes
file-data block:  $block_bytes bytes, LZMA lc 3, lp 0, pb 2, 8 MiB dictionary (raw LZMA1 data: $raw_bytes bytes)
ours:             $(seconds "${wall[ours]}") s wall, $(seconds "${cpu[ours]}") s CPU   block reader + LZMA decompressor: 4-byte lengths, 8192-byte pieces
xz:               $(seconds "${wall[xz]}") s wall, $(seconds "${cpu[xz]}") s CPU   ${XZ_RAW[*]} STREAM >/dev/null
ratio ours/xz:    $(ratio "${wall[ours]}" "${wall[xz]}") wall, $(ratio "${cpu[ours]}" "${cpu[xz]}") CPU   (target <= 1.10)
our peak memory:  $(mib "$growth") MiB over a baseline of $(mib "$baseline") MiB measured before decoding (peak RSS $(mib "${rss[ours]}") MiB; xz's $(mib "${rss[xz]}") MiB)
                  target: <= dictionary + 8 MiB = $(mib $((DICTIONARY_KIB + 8192))) MiB
CRC-only walk:    $(seconds "$crc_inside") s inside the process ($(seconds "${wall[crc]}") s for the whole process) = $(percent "$crc_inside" "${wall[ours]}") % of our decode's wall time
REPORT
}
