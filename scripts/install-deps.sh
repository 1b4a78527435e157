#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and benchmarking need.
# Does nothing when they are all present already.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-svg-dev libgl-dev
  libxkbcommon-dev libbenchmark-dev sqlite3 libsqlite3-dev mdbtools-dev fonts-dejavu-core
  dpkg-dev desktop-file-utils appstream poppler-utils python3 clang-format
  libreoffice-calc-nogui libpq-dev libqt6sql6-psql postgresql libharfbuzz-dev zlib1g-dev
)

# LibreOffice (tests only): tst_csvimport exports a real spreadsheet with it in its set-up and
# imports that, beside the exports committed in tests/fixtures/spreadsheet. The build does not
# need it. The PostgreSQL server (tests only) runs a throwaway cluster for the server tests.

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
