#!/usr/bin/env bash
# Runs every example session with the native orvelt and with orvelt.exe under
# wine, and checks that the Windows build behaves exactly like the native one:
# the same exit status, the same listing window and system log bytes
# (--listing, --syslog), and the same labels and recorded plug-in behaviour
# (from --json: labels, listing, syslog, calls, menus, dialogs, status,
# messages, undo, audit).
#
# Usage: compare_with_native.sh NATIVE_ORVELT ORVELT_EXE WINEPREFIX OUT_DIR SESSION_OR_DIR...
# A directory stands for the *.json sessions in it. Exits 1 when any differs.
set -uo pipefail
native=$1 windows=$2 prefix=$3 out=$4
shift 4
wine_run="$(cd "$(dirname "$0")/../../cmake" && pwd)/wine-run"

sessions=()
for arg in "$@"; do
  if [ -d "$arg" ]; then
    for f in "$arg"/*.json; do [ -e "$f" ] && sessions+=("$f"); done
  else
    sessions+=("$arg")
  fi
done
[ ${#sessions[@]} -gt 0 ] || { echo "FAIL: no sessions to compare" >&2; exit 1; }
command -v jq >/dev/null || { echo "FAIL: jq is needed to compare the records" >&2; exit 1; }

members='{labels, listing, syslog, calls, menus, dialogs, status, messages, undo, audit}'
rm -rf "$out" && mkdir -p "$out"
failed=0
for session in "${sessions[@]}"; do
  name=$(basename "$session" .json)
  n="$out/$name.native" w="$out/$name.windows"
  "$native" run "$session" --listing "$n.listing" --syslog "$n.syslog" --json "$n.json" \
    >"$n.out" 2>"$n.err"
  native_status=$?
  "$wine_run" "$prefix" "$windows" run "$session" --listing "$w.listing" --syslog "$w.syslog" \
    --json "$w.json" >"$w.out" 2>"$w.err"
  windows_status=$?

  problems=()
  [ "$native_status" = "$windows_status" ] \
    || problems+=("exit status $native_status native, $windows_status on Windows")
  for kind in listing syslog; do
    if [ ! -e "$n.$kind" ] || [ ! -e "$w.$kind" ]; then
      problems+=("no $kind file written")
    elif ! cmp -s "$n.$kind" "$w.$kind"; then
      problems+=("$kind bytes differ: $(cmp "$n.$kind" "$w.$kind" 2>&1 | sed 's|.*differ: ||')")
    fi
  done
  if jq -S "$members" "$n.json" >"$n.record" 2>/dev/null \
     && jq -S "$members" "$w.json" >"$w.record" 2>/dev/null; then
    for member in labels listing syslog calls menus dialogs status messages undo audit; do
      cmp -s <(jq -S ".$member" "$n.record") <(jq -S ".$member" "$w.record") \
        || problems+=("record member '$member' differs")
    done
  else
    problems+=("--json record missing or not JSON")
  fi

  if [ ${#problems[@]} -eq 0 ]; then
    echo "same: $name (exit $native_status, $(wc -c <"$n.listing") listing bytes, $(wc -c <"$n.syslog") syslog bytes, $(jq '.labels | length' "$n.record") labels)"
  else
    failed=1
    echo "DIFFERENT: $name" >&2
    printf '  %s\n' "${problems[@]}" >&2
    echo "  outputs kept in $out/$name.*" >&2
  fi
done
exit $failed
