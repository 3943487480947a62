#!/usr/bin/env bash
# fuzz/run.sh SECONDS: builds the fuzzing harnesses with clang into
# build-fuzz/ (installing clang and its fuzzing runtime when missing) and runs
# every harness for SECONDS seconds on a copy of its seed corpus: each first
# replays every input of its corpus, then fuzzes. Prints the executions and
# findings per harness; exits 1 when any harness found a crash, a leak or
# undefined behaviour (the inputs are kept in build-fuzz/findings/, which each
# run starts empty, so that only this run's findings are there).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: fuzz/run.sh SECONDS" >&2
  exit 2
fi
source scripts/setup.sh
VANTEL_PACKAGES=(clang-14 libclang-rt-14-dev cmake ninja-build)
vantel_install_missing

build=build-fuzz
launcher="$(vantel_launcher_options)"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 ${launcher:+"$launcher"} >/dev/null
fi
cmake --build "$build"

rm -rf "$build/findings"
mkdir -p "$build/findings"
failed=0
for harness in "$build"/fuzz-*; do
  name="${harness##*/fuzz-}"
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  if [ -d "fuzz/corpus/$name" ]; then cp -n fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null || true; fi
  log="$build/findings/$name.log"
  set +e
  "$harness" -max_total_time="$seconds" -max_len=1000000 -rss_limit_mb=2048 \
    -artifact_prefix="$build/findings/$name-" -print_final_stats=1 "$corpus" >"$log" 2>&1
  status=$?
  set -e
  execs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
  findings=$(ls "$build/findings/$name-"* 2>/dev/null | grep -vc '\.log$' || true)
  printf '%-18s executions %-10s findings %s\n' "$name" "${execs:-?}" "$findings"
  if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
    failed=1
    grep -m3 -E 'ERROR|runtime error' "$log" || true
  fi
done
exit "$failed"
