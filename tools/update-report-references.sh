#!/bin/sh
# Rewrites the reference outputs of the report files (tests/reports/references/<report>/)
# from the fixed reference herd, when a change to a report or to the engine is meant.
#
#   tools/update-report-references.sh                       every report file
#   tools/update-report-references.sh "Herd Summary.rpt"    only the ones named
#
# A new report file in REPORTS/ gets its reference the same way. Read the
# difference (git diff tests/reports/references) before committing it.
#
# With RANCHLY_TEST_SERVER (a libpq connection string to a cluster where this
# user may create databases) it also rewrites tests/reports/references-server/,
# which holds a report's output on a server herd only where it differs from
# the file's.
# BUILD names the build folder (default: build).
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build}
cmake --build "$build" --target tst_reportreferences
test=$(find "$build" -name tst_reportreferences -type f -perm -u+x | head -n 1)
run() {
  RANCHLY_UPDATE_REFERENCES=1 QT_QPA_PLATFORM=offscreen "$test" "$1"
  if [ -n "${RANCHLY_TEST_SERVER:-}" ]; then
    RANCHLY_UPDATE_REFERENCES=1 RANCHLY_TEST_ENGINE=server QT_QPA_PLATFORM=offscreen "$test" "$1"
  fi
}
if [ $# -eq 0 ]; then
  run references
else
  for f in "$@"; do
    run "references:$(basename "$f")"
  done
fi
git -C "$here" status --short -- tests/reports/references tests/reports/references-server
