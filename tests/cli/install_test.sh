#!/usr/bin/env bash
# cmake --install into a temporary prefix, moved elsewhere afterwards: the
# installed orvelt must find its plug-in, host libraries and model module by
# their relative places alone, and count as the build tree's does.
#
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR [--models]
set -euo pipefail
cmake=$1 build=$2 source=$3 models=${4:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$cmake" --install "$build" --prefix "$scratch/prefix" > "$scratch/install.log"
mv "$scratch/prefix" "$scratch/moved"
orvelt="$scratch/moved/bin/orvelt"

fail() { echo "install_test: $*" >&2; exit 1; }

for f in bin/orvelt lib/orvelt/vesmar.so lib/orvelt/libufun.so lib/orvelt/libugopenint.so; do
  [ -f "$scratch/moved/$f" ] || fail "$f not installed"
done
if command -v readelf > /dev/null; then
  for f in "$scratch"/moved/bin/orvelt "$scratch"/moved/lib/orvelt/*.so; do
    if readelf -d "$f" | grep -E 'R(UN)?PATH' | grep -q "$build"; then fail "$f still points into the build tree"; fi
  done
fi

"$orvelt" count "$source/examples/counterbored.json" --quiet > "$scratch/out" || fail "count of the example failed"
grep -qx '  A: 3 × Ø6.600 + Ø11.000 (group 1, 2 circles each)' "$scratch/out" || fail "unexpected summary: $(cat "$scratch/out")"
if [ "$models" = --models ]; then
  "$orvelt" count "$source/tests/data/nist/nist_ftc_11_asme1_rb.stp" --quiet > "$scratch/model" ||
    fail "count of a STEP model failed"
  grep -qx '  unit: mm' "$scratch/model" || fail "unexpected model summary: $(cat "$scratch/model")"
fi
echo "install_test: 1 passed, 0 failed"
