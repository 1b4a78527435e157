#!/usr/bin/env bash
# Fails on an #include that runs against the folder dependencies:
#
#   main.cpp -> app -> subsystems -> widgets -> db and the core/ folders
#
# - db includes only db.
# - A core/ folder (src/<name>/core) includes only db and core/ folders.
# - widgets includes widgets, db and core/ folders.
# - A subsystem (register, lists, setup, events, reports, maintenance) includes
#   itself, widgets, db and core/ folders, plus the directions agreed below.
# - Nothing but app and main.cpp includes app.
#
# Agreed directions between subsystems (from -> to), one per line:
#   lists -> register   Edit / View opens Cattle Detail
AGREED=("lists>register")

set -uo pipefail
src="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"
cd "$src" || exit 2

layer() { # folder path of a file below src -> its layer
  case "$1" in
    main.cpp) echo main ;;
    db/*) echo db ;;
    */core/*) echo core ;;
    app/*) echo app ;;
    widgets/*) echo widgets ;;
    *) echo "sub:${1%%/*}" ;;
  esac
}

allowed() { # from-file to-file
  local from to fl tl
  from="$1"; to="$2"
  fl=$(layer "$from"); tl=$(layer "$to")
  case "$fl" in
    main | app) return 0 ;;
    db) [ "$tl" = db ] ;;
    core) [ "$tl" = db ] || [ "$tl" = core ] ;;
    widgets) [ "$tl" = db ] || [ "$tl" = core ] || [ "$tl" = widgets ] ;;
    sub:*)
      case "$tl" in
        db | core | widgets) return 0 ;;
        "$fl") return 0 ;;
        sub:*)
          local pair="${fl#sub:}>${tl#sub:}" a
          for a in "${AGREED[@]}"; do [ "$a" = "$pair" ] && return 0; done
          return 1 ;;
        *) return 1 ;;
      esac ;;
  esac
}

bad=0
while IFS= read -r file; do
  file="${file#./}"
  dir=$(dirname "$file")
  while IFS= read -r inc; do
    # Resolved as the compiler does: beside the file first, then below src.
    if [ -f "$dir/$inc" ]; then target=$(realpath -m --relative-to=. "$dir/$inc")
    elif [ -f "$inc" ]; then target="$inc"
    else continue; fi
    if ! allowed "$file" "$target"; then
      echo "$file includes $target: $(layer "$file") may not depend on $(layer "$target")"
      bad=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find . -name '*.cpp' -o -name '*.h' | sort)

if [ "$bad" -ne 0 ]; then
  echo "Includes run against the folder dependencies (see tools/check-includes.sh)."
  exit 1
fi
echo "Folder dependencies are one way."
