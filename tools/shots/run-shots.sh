#!/usr/bin/env bash
# Renders every screen at 1x and 2x (or at the SCALEs given), light and dark, into OUTDIR.
# usage: tools/shots/run-shots.sh BUILD_DIR OUTDIR [SCALE…]
set -euo pipefail
build="$1"
out="$2"
shift 2
scales=("$@")
[ "${#scales[@]}" -gt 0 ] || scales=(1 2)
mkdir -p -- "$out"
tree="$(mktemp -d)"
trap 'rm -rf -- "$tree"' EXIT
"$build/tools/shots/plenwick-make-fixture" "$tree/fixture" 3000 >/dev/null
for scale in "${scales[@]}"; do
  QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR="$scale" "$build/tools/shots/plenwick-shots" "$out" "$tree/fixture"
done
echo "Screens written to $out"
