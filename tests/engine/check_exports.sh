#!/usr/bin/env bash
# Checks that the shared library defines exactly the seven host functions in its dynamic symbol
# table: the linker's own markers aside, nothing else of ours may be visible.
set -euo pipefail
lib=${1:?usage: check_exports.sh path/to/libskneng.so}

expected="OndrixSknEng_GetCompCandPreview
OndrixSknEng_GetPrimaryMonitorWorkArea
OndrixSknEng_GetSkinPreview
OndrixSknEng_GetStatusBarPreview
OndrixSknEng_GetVirtualWorkAreaContainPt
OndrixSknEng_LoadSkinFile
OndrixSknEng_SetDisplayStyle"

actual=$(nm -D --defined-only "$lib" | awk '{print $NF}' | sed 's/@.*//' |
  grep -v -x -E '_init|_fini|_edata|_end|__bss_start' | sort -u)

if [ "$actual" != "$expected" ]; then
  echo "dynamic symbols of $lib differ from the seven exports:" >&2
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  exit 1
fi
# Each export is a function.
functions=$(nm -D --defined-only "$lib" | awk '$2 == "T" {print $3}' | grep -c '^OndrixSknEng_' || true)
if [ "$functions" != 7 ]; then
  echo "expected 7 exported functions, found $functions" >&2
  exit 1
fi
echo "libskneng.so exports exactly the seven functions"
