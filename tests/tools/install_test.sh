#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks what lands where, builds a tiny host
# against the installed library with pkg-config and runs it, then runs the installed preview
# host. Usage: install_test.sh BUILD_DIR CXX [EXTRA_HOST_FLAGS]
set -euo pipefail
build=$1
cxx=$2
extra=${3:-}
command -v pkg-config >/dev/null || { echo "pkg-config is missing"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

pc=$(find "$prefix" -name skneng.pc)
[ -n "$pc" ] || { echo "no skneng.pc installed"; exit 1; }
export PKG_CONFIG_PATH
PKG_CONFIG_PATH=$(dirname "$pc")
libdir=$(pkg-config --variable=libdir skneng)
includedir=$(pkg-config --variable=includedir skneng)
[ -f "$includedir/skneng.h" ] || { echo "skneng.h not in $includedir"; exit 1; }
[ -x "$prefix/bin/skneng_preview" ] || { echo "no preview host in $prefix/bin"; exit 1; }
# The linker name, the SONAME link and the versioned file.
for name in libskneng.so libskneng.so.1; do
  [ -e "$libdir/$name" ] || { echo "$name missing in $libdir"; exit 1; }
done
soname=$(readelf -d "$libdir/libskneng.so" | sed -n 's/.*(SONAME).*\[\(.*\)\].*/\1/p')
[ "$soname" = "libskneng.so.1" ] || { echo "SONAME is '$soname'"; exit 1; }

cat > "$work/host.cpp" <<'HOST'
#include <skneng.h>

#include <cstdio>

int main() {
  if (!OndrixSknEng_LoadSkinFile(nullptr, 0, 0, 1)) return 1;
  CMemDIBSprite* picture = nullptr;
  int skinOk = 0;
  if (!OndrixSknEng_GetSkinPreview(&picture, &skinOk, 0xFFFFFFFF, 9, 1) || !picture) return 2;
  const bool drawn = skinOk == 1 && picture->GetWidth() > 0 && picture->GetHeight() > 0 && picture->GetBits();
  std::printf("host: built-in skin %d x %d\n", picture->GetWidth(), picture->GetHeight());
  delete picture;
  return drawn ? 0 : 3;
}
HOST
# shellcheck disable=SC2046,SC2086
"$cxx" -std=c++20 $extra "$work/host.cpp" -o "$work/host" $(pkg-config --cflags --libs skneng)
LD_LIBRARY_PATH="$libdir" "$work/host"

# The installed preview host finds the installed library by itself.
"$prefix/bin/skneng_preview" --out "$work/out" >/dev/null
[ -s "$work/out/skin.png" ] || { echo "the installed preview host wrote no picture"; exit 1; }
echo "install test passed"
