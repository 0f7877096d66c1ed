#!/usr/bin/env bash
# Runs every fuzz target built in build-fuzz/ for SECONDS (default 60) each, with its seeds
# (fuzz/seeds/<name>/), its dictionary (fuzz/dict/<name>.dict) and the limits a hostile skin
# must stay within. Extra libFuzzer flags (-workers, -jobs, -runs) may follow the seconds;
# a name list in SKNENG_FUZZ_TARGETS runs only those targets.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true

max_len() {
  case "$1" in
    image_decode) echo 65536 ;;
    package_open | skin_package) echo 524288 ;;
    *) echo 262144 ;;  # deep or wide documents need more than 100 KB
  esac
}

for target in build-fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  name=${name#fuzz_}
  if [ -n "${SKNENG_FUZZ_TARGETS:-}" ] && [[ " $SKNENG_FUZZ_TARGETS " != *" $name "* ]]; then continue; fi
  corpus="build-fuzz/corpus-$name"
  mkdir -p "$corpus" build-fuzz/artifacts
  # The seeds keep their times: libFuzzer runs again every file of its corpus folder that is not
  # older than the folder when it starts, which would run fresh copies twice.
  [ -d "fuzz/seeds/$name" ] && cp -rp "fuzz/seeds/$name"/. "$corpus"/
  args=(-max_total_time="$seconds" -max_len="$(max_len "$name")" -timeout=25 -rss_limit_mb=2560
        -malloc_limit_mb=1024 -artifact_prefix="build-fuzz/artifacts/$name-" -print_final_stats=1)
  [ -f "fuzz/dict/$name.dict" ] && args+=(-dict="fuzz/dict/$name.dict")
  echo "== fuzzing $name for ${seconds}s"
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" "$target" "${args[@]}" "$@" "$corpus"
done
