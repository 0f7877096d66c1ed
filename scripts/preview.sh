#!/usr/bin/env bash
# Builds the library and renders previews of the built-in skin and the example skin to PNG.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
host=build/tools/skneng_preview
for style in united divided; do
  "$host" --lib build/libskneng.so --style "$style" --out "previews/builtin-$style"
  "$host" --lib build/libskneng.so --style "$style" --out "previews/example-$style" --skin examples/example-skin
done
echo "previews written to previews/"
