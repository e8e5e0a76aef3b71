#!/bin/sh
# Fails when a tracked file names the directory of this checkout: such a path
# holds only on the machine that wrote it (a test table, a doc, a script).
# Usage: check_checkout_paths.sh SOURCE_DIR
set -eu
src=$1
cd "$src"
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "not a git checkout: nothing to check"
  exit 0
fi
found=$(git ls-files -z | xargs -0 grep -IlF -- "$src" || true)
if [ -n "$found" ]; then
  echo "files naming this checkout's own path ($src):"
  printf '%s\n' "$found" | sed 's/^/  /'
  exit 1
fi
echo "no file names $src"
