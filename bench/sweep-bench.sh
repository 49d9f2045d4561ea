#!/usr/bin/env bash
# The wide-folder sweep: one folder of N empty sub-folders, of N files, or of N
# sub-folders holding a file each, N on both sides of every power of two from 4,096 to
# 131,072 and at it. Each folder is made once under
# ${PLENWICK_BENCH_DIR:-/tmp/plenwick-bench}/sweep, checked against du -s -B1 (and
# --apparent-size), then scanned against the bare walk, each the best of
# PLENWICK_BENCH_RUNS runs (default 3). A scan that does not end within a minute is
# reported as such. One line per folder: the times, their ratio (goal <= 1.1) and the
# memory the scan cost per node.
# usage: bench/sweep-bench.sh BUILD_DIR [--workers N]
set -euo pipefail
export LC_ALL=C

usage() { echo "usage: $0 BUILD_DIR [--workers N]" >&2; exit 2; }
[ $# -ge 1 ] || usage
bin="$1/bench"
shift
workers=()
while [ $# -gt 0 ]; do
  case "$1" in
    --workers)
      [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || usage
      workers=(--workers "$2"); shift 2 ;;
    *) usage ;;
  esac
done
for program in plenwick-make-fixture plenwick-bare-walk plenwick-scan-bench; do
  [ -x "$bin/$program" ] || { echo "missing $bin/$program: build with PLENWICK_BENCH=ON" >&2; exit 1; }
done
runs="${PLENWICK_BENCH_RUNS:-3}"
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "PLENWICK_BENCH_RUNS must be a positive number" >&2; exit 2; }
base="${PLENWICK_BENCH_DIR:-/tmp/plenwick-bench}/sweep"
mkdir -p -- "$base"

field() { awk -v key="$2" '{ for (i = 1; i <= NF; i++) { n = index($i, "="); if (substr($i, 1, n - 1) == key) print substr($i, n + 1) } }' <<<"$1"; }
calc() { awk "BEGIN { printf \"%.${2:-3}f\", $1 }"; }
less_than() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

# best COMMAND…: the line with the lowest seconds of $runs runs; "hung" when one did not end.
best() {
  local line seconds kept="" run
  for ((run = 0; run < runs; run++)); do
    if ! line="$(timeout 60 "$@")"; then echo "hung"; return; fi
    seconds="$(field "$line" seconds)"
    if [ -z "$kept" ] || less_than "$seconds" "$(field "$kept" seconds)"; then kept="$line"; fi
  done
  echo "$kept"
}

widths=()
for power in 12 13 14 15 16 17; do
  for offset in -1 0 1; do widths+=($(((1 << power) + offset))); done
done

printf '%-20s %8s %10s %10s %6s %8s %8s  %s\n' shape width scan_s floor_s ratio B/node B/entry du
missed=0
for shape in empty-folders files folders-with-a-file; do
  for width in "${widths[@]}"; do
    dir="$base/$shape-$width"
    if [ ! -d "$dir" ]; then
      rm -rf -- "$dir.partial"
      "$bin/plenwick-make-fixture" "--$shape" "$dir.partial" "$width" >/dev/null
      mv -- "$dir.partial" "$dir"
    fi
    "$bin/plenwick-bare-walk" "$dir" >/dev/null # warm
    scan="$(best "$bin/plenwick-scan-bench" "$dir" --no-stats "${workers[@]}")"
    floor="$(best "$bin/plenwick-bare-walk" "$dir" "${workers[@]}")"
    if [ "$scan" = hung ]; then
      printf '%-20s %8s  the scan did not end within a minute\n' "$shape" "$width"
      missed=1
      continue
    fi
    want="$(du -s -B1 -- "$dir" | cut -f1) $(du -s -B1 --apparent-size -- "$dir" | cut -f1)"
    got="$(field "$scan" bytes) $(field "$scan" logical)"
    same=equal; [ "$want" = "$got" ] || { same="DIFFERENT ($got against $want)"; missed=1; }
    ratio="$(calc "$(field "$scan" seconds) / $(field "$floor" seconds)" 2)"
    awk "BEGIN { exit !($ratio > 1.1) }" && missed=1
    # Memory per entry of the wide folder (the nodes less the root, and the file of
    # each folder of the third shape counted with it).
    nodes="$(field "$scan" nodes)"
    per_entry="$(calc "$(field "$scan" bytes_per_node) * $nodes / $width" 1)"
    printf '%-20s %8s %10s %10s %6s %8s %8s  %s\n' "$shape" "$width" "$(field "$scan" seconds)" \
      "$(field "$floor" seconds)" "$ratio" "$(field "$scan" bytes_per_node)" "$per_entry" "$same"
  done
done
[ "$missed" = 0 ] && echo "every width within 1.1 x the bare walk and equal to du: met" ||
  echo "every width within 1.1 x the bare walk and equal to du: MISSED"
