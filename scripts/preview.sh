#!/usr/bin/env bash
# Builds the library and renders previews of the built-in skin and the example skin to PNG.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
if [ -x build/tools/skneng_preview ]; then
  mkdir -p previews/builtin previews/example
  build/tools/skneng_preview --lib build/libskneng.so --out previews/builtin
  build/tools/skneng_preview --lib build/libskneng.so --out previews/example --skin examples/example-skin
  echo "previews written to previews/"
else
  echo "the preview host is not built yet; the library is in build/"
fi
