#!/usr/bin/env bash
# Fails on an #include that runs against the folder dependencies:
#
#   main.cpp -> app -> subsystems -> widgets -> db and the core/ folders
#
# - db includes only db.
# - A core/ folder (src/<name>/core) includes only db and core/ folders.
# - widgets includes only widgets, widgets/core and db: the shared controls
#   know no subsystem, not even its core/ folder.
# - A subsystem (register, lists, setup, events, reports, maintenance) includes
#   itself, widgets, db and core/ folders, plus the directions agreed below.
# - Nothing but app and main.cpp includes app.
#
# Agreed directions between subsystems (from>to), space-separated:
#   lists>register   Edit / View opens Cattle Detail
AGREED="lists>register"

set -uo pipefail
src="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"
cd "$src" || exit 2

# One pass: every source file's name, then every quoted include as
# "file:line:text"; awk resolves each as the compiler does (beside the file
# first, then below src) and checks the two layers.
{
  find . \( -name '*.cpp' -o -name '*.h' \) -printf 'FILE %P\n'
  grep -rHn --include='*.cpp' --include='*.h' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' .
} | awk -v agreed="$AGREED" '
function layer(f) {
  if (f == "main.cpp") return "main"
  if (f ~ /^db\//) return "db"
  if (f ~ /^[^\/]+\/core\//) { split(f, p, "/"); return "core:" p[1] }
  if (f ~ /^widgets\//) return "widgets"
  if (f ~ /^app\//) return "app"
  split(f, p, "/"); return "sub:" p[1]
}
function norm(path,   n, parts, out, i, k) {
  n = split(path, parts, "/"); k = 0
  for (i = 1; i <= n; i++) {
    if (parts[i] == "." || parts[i] == "") continue
    if (parts[i] == "..") { if (k > 0) k--; continue }
    out[++k] = parts[i]
  }
  path = ""
  for (i = 1; i <= k; i++) path = path (i > 1 ? "/" : "") out[i]
  return path
}
function allowed(fl, tl,   pair) {
  if (fl == "main" || fl == "app") return 1
  if (fl == "db") return tl == "db"
  if (fl ~ /^core:/) return tl == "db" || tl ~ /^core:/
  if (fl == "widgets") return tl == "db" || tl == "widgets" || tl == "core:widgets"
  if (tl == "db" || tl ~ /^core:/ || tl == "widgets" || tl == fl) return 1
  if (tl ~ /^sub:/) {
    pair = substr(fl, 5) ">" substr(tl, 5)
    return index(" " agreed " ", " " pair " ") > 0
  }
  return 0
}
$1 == "FILE" { files[$2] = 1; next }
{
  file = $0; sub(/^\.\//, "", file); sub(/:.*/, "", file)
  inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc)
  dir = file; if (dir ~ /\//) sub(/\/[^\/]*$/, "", dir); else dir = "."
  beside = norm(dir "/" inc)
  if (beside in files) target = beside
  else if (norm(inc) in files) target = norm(inc)
  else next
  fl = layer(file); tl = layer(target)
  if (!allowed(fl, tl)) {
    printf "%s includes %s: %s may not depend on %s\n", file, target, fl, tl
    bad = 1
  }
}
END {
  if (bad) { print "Includes run against the folder dependencies (see tools/check-includes.sh)."; exit 1 }
  print "Folder dependencies are one way."
}'
