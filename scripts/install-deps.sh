#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with, only when some are missing.
# Quiet when everything is there. Needs root (or sudo) only when something must be installed.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang pkg-config ccache clang-format clang-tidy
  # clang's sanitizer runtimes (the sanitizer build and the fuzz targets are built with clang)
  libclang-rt-dev
  # a linker several times faster than GNU ld (CMake uses it when it is there)
  mold
  qt6-base-dev libgl-dev qt6-translations-l10n
  libpugixml-dev nlohmann-json3-dev libsqlite3-dev sqlite3 libssl-dev libcurl4-openssl-dev
  libcpp-httplib-dev libcups2-dev unixodbc-dev tdsodbc curl
  libgtest-dev libgmock-dev libbenchmark-dev
  # a virtual X display with and without a notification area, for the windowed programs' tests
  xvfb trayer x11-utils libx11-dev libxcb1-dev
  # a Chinese font, so that the window tests measure the texts as a restaurant's desktop shows them
  fonts-wqy-microhei
  # the readings the quick-code table is generated from (scripts/gen-quick-codes.py)
  golang-github-mozillazg-go-pinyin-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
