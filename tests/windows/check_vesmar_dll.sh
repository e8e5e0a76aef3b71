#!/usr/bin/env bash
# Checks vesmar.dll as the CAD user installs it, from the toolchain's objdump:
#   - a PE32 DLL for i386;
#   - exports exactly ufusr and ufusr_ask_unload, undecorated;
#   - imports only the host's libufun.dll and libugopenint.dll and DLLs that
#     every Windows installation has (no mingw runtime DLLs);
#   - the plug-in's own object code does its floating point in SSE2: no x87
#     arithmetic, which would compute in 80-bit excess precision and change
#     rounding results. (fld/fstp remain where the 32-bit calling convention
#     hands a double back in st(0).)
#
# Usage: check_vesmar_dll.sh OBJDUMP vesmar.dll OBJECT_OR_ARCHIVE...
# Prints what it found; exits 1 on the first property that does not hold.
set -uo pipefail
objdump=$1 dll=$2
shift 2

fail() { echo "FAIL: $*" >&2; exit 1; }

headers=$("$objdump" -p "$dll") || fail "$objdump cannot read $dll"

format=$(sed -n 's/.*file format //p' <<<"$headers" | head -n1)
magic=$(awk '$1 == "Magic" { print $2, $3 }' <<<"$headers")
characteristics=$(grep -E '^Characteristics' <<<"$headers")
echo "format: $format, magic: $magic"
[ "$format" = pei-i386 ] || fail "file format is '$format', expected pei-i386"
[ "$magic" = "010b (PE32)" ] || fail "optional header magic is '$magic', expected 010b (PE32)"
grep -q 'DLL' <<<"$(sed -n '/^Characteristics/,/^$/p' <<<"$headers")" \
  || fail "not a DLL ($characteristics)"

# Exported names: the entries of the name pointer table (last field of each line).
exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" \
          | awk 'NR > 1 && NF { print $NF }' | sort)
echo "exports: $(tr '\n' ' ' <<<"$exports")"
[ "$exports" = "$(printf 'ufusr\nufusr_ask_unload')" ] \
  || fail "exports must be exactly ufusr and ufusr_ask_unload"

# Imported DLLs: the host's two libraries and system DLLs only.
imports=$(awk '/DLL Name:/ { print $3 }' <<<"$headers")
echo "imports: $(tr '\n' ' ' <<<"$imports")"
while read -r name; do
  case "${name,,}" in
    libufun.dll|libugopenint.dll) ;;
    kernel32.dll|msvcrt.dll|user32.dll|advapi32.dll|ntdll.dll|ucrtbase.dll|api-ms-win-*.dll) ;;
    *) fail "imports $name, which is neither a host library nor part of every Windows installation" ;;
  esac
done <<<"$imports"
grep -qix 'libufun.dll' <<<"$imports" || fail "libufun.dll is not imported"
grep -qix 'libugopenint.dll' <<<"$imports" || fail "libugopenint.dll is not imported"

# x87 arithmetic in the plug-in's own code, by function.
x87='^f(i?(add|sub|subr|mul|div|divr)p?|sqrt|prem1?|rndint|scale|2xm1|yl2xp?1?|sin|cos|sincos|ptan|patan)$'
sse2='^(add|sub|mul|div|sqrt)sd$'
disasm=$("$objdump" -d -C --no-show-raw-insn "$@") || fail "$objdump cannot disassemble the plug-in objects"
report=$(awk -v x87="$x87" -v sse2="$sse2" '
  /^[0-9a-f]+ <.*>:$/ { fn = $0; sub(/^[0-9a-f]+ </, "", fn); sub(/>:$/, "", fn); next }
  /^ *[0-9a-f]+:\t/ {
    split($0, part, "\t"); split(part[2], word, " "); op = word[1]
    if (op ~ x87) { bad[fn] = bad[fn] " " op; nbad++ }
    if (op ~ sse2) nsse++
    ninsn++
  }
  END {
    for (f in bad) print "x87 arithmetic in " f ":" bad[f]
    printf "instructions: %d, SSE2 double arithmetic: %d, x87 arithmetic: %d\n", ninsn, nsse, nbad
  }' <<<"$disasm")
echo "$report"
grep -q '^x87 arithmetic in' <<<"$report" && fail "the plug-in code uses x87 arithmetic"
grep -q 'SSE2 double arithmetic: [1-9]' <<<"$report" \
  || fail "no SSE2 double arithmetic found: the check is not looking at the plug-in's code"
echo "vesmar.dll: all checks passed"
