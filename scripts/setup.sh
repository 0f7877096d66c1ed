#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need (cairo, pango and
# pixman only for the benchmarks that compare against them); does nothing when all are present.
set -euo pipefail
packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  libpng-dev libjpeg-dev libgif-dev zlib1g-dev libtinyxml-dev libssl-dev
  libfreetype-dev libfontconfig-dev fonts-arphic-uming fonts-liberation2
  libgtest-dev libgmock-dev googletest libbenchmark-dev libgsf-bin
  libpixman-1-dev libcairo2-dev libpango1.0-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
