#!/usr/bin/env bash
# The programs of a release build are hardened as Debian builds its packages:
# relocations read-only and bound at start (relro, now), position independent,
# with the stack protector and fortified library calls linked in.
set -uo pipefail
bad=0
for program in "$@"; do
  name=$(basename "$program")
  headers=$(readelf -W -l -d "$program")
  symbols=$(readelf -W --dyn-syms "$program")
  grep -q 'GNU_RELRO' <<<"$headers" || { echo "$name: no relro"; bad=1; }
  grep -Eq 'BIND_NOW|FLAGS_1.*NOW' <<<"$headers" || { echo "$name: not bound now"; bad=1; }
  grep -q 'Type:.*DYN\|DYN (Position-Independent' <<<"$(readelf -h "$program")" ||
    { echo "$name: not position independent"; bad=1; }
  grep -q '__stack_chk_fail' <<<"$symbols" || { echo "$name: no stack protector"; bad=1; }
  grep -Eq '__[a-z0-9_]+_chk' <<<"$(grep -v __stack_chk_fail <<<"$symbols")" && fortified=1
done
# A program may call no library function that can be fortified; one of them does.
[ "${fortified:-0}" -eq 1 ] || { echo "no fortified calls in any program"; bad=1; }
[ "$bad" -eq 0 ] && echo "The programs are hardened."
exit "$bad"
