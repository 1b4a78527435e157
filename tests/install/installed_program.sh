#!/usr/bin/env bash
# Installs the build into a fresh DESTDIR and starts the installed program offscreen with a
# fresh HOME: the herd must land in the user's data folder, reports and help must come from
# the installed share/ranchly, and nothing may be written beside the program.
# A copy of the program beside a databases folder must keep everything in its own folder.
# Usage: installed_program.sh <build folder> <source folder>
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
usr="$work/root/usr"
id=org.ranchly.Ranchly
for f in bin/ranchly bin/ranchly-sample share/ranchly/help/index.html \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg; do
  [ -s "$usr/$f" ] || fail "$f is not installed"
done
for size in 16 22 24 32 48 64 128 256; do
  png="$usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -s "$png" ] || fail "the ${size}px icon is not installed"
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is no PNG"
done
[ ! -e "$usr/bin/ranchly.portable" ] || fail "the portable mark was installed"
if [ -d "$source/REPORTS" ]; then reports=found; else reports=missing; fi

# Runs the program's self-check as a user with nothing but a fresh home folder (and no
# display: the check goes offscreen by itself).
check() {
  local program=$1 home=$2
  shift 2
  mkdir -p "$home"
  env -i PATH="$PATH" HOME="$home" "$@" "$program" --check
}
expect() { grep -qxF -- "$2" <<<"$1" || fail "expected \"$2\" in:"$'\n'"$1"; }

home="$work/home/rancher"
out=$(check "$usr/bin/ranchly" "$home") || fail "the installed program failed its check:"$'\n'"$out"
herd="$home/.local/share/Ranchly/databases/Ranchly.mdb"
expect "$out" "Program folder: $usr/bin (installed)"
expect "$out" "Herd file: $herd (open)"
expect "$out" "Reports: $usr/share/ranchly/REPORTS ($reports)"
expect "$out" "Help: $usr/share/ranchly/help (found)"
[ "$(sqlite3 "$herd" 'SELECT count(*) FROM Type')" -gt 0 ] || fail "$herd has no herd schema"
[ ! -e "$usr/bin/databases" ] || fail "a databases folder was made beside the installed program"

# RANCHLY_DATA_DIR wins over the user's data folder.
out=$(check "$usr/bin/ranchly" "$work/home/other" RANCHLY_DATA_DIR="$work/herds/north") ||
  fail "the check with RANCHLY_DATA_DIR failed:"$'\n'"$out"
expect "$out" "Herd file: $work/herds/north/databases/Ranchly.mdb (open)"
[ -s "$work/herds/north/databases/Ranchly.mdb" ] || fail "no herd in RANCHLY_DATA_DIR"
[ ! -e "$work/home/other/.local/share/Ranchly" ] || fail "RANCHLY_DATA_DIR did not win"

# A copied, portable program keeps the herd and reads help beside itself.
mkdir -p "$work/stick/databases"
cp "$usr/bin/ranchly" "$work/stick/"
cp -r "$usr/share/ranchly/help" "$work/stick/"
out=$(check "$work/stick/ranchly" "$work/home/third") ||
  fail "the portable copy failed its check:"$'\n'"$out"
expect "$out" "Program folder: $work/stick (portable)"
expect "$out" "Herd file: $work/stick/databases/Ranchly.mdb (open)"
expect "$out" "Help: $work/stick/help (found)"
[ ! -e "$work/home/third/.local/share/Ranchly" ] || fail "the portable copy wrote to the home folder"

# The installed desktop entry, metadata and icons agree with each other.
desktop-file-validate "$usr/share/applications/$id.desktop"
grep -qx "Icon=$id" "$usr/share/applications/$id.desktop" || fail "the menu entry names another icon"
grep -qx "Exec=ranchly" "$usr/share/applications/$id.desktop" || fail "the menu entry starts another program"
appstreamcli validate-tree --no-net "$work/root" || fail "appstreamcli validate-tree failed"
echo "installed program: all checks passed"
