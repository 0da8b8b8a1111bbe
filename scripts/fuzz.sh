#!/usr/bin/env bash
# Runs every libFuzzer program (tests/fuzz/fuzz_*.cpp) for the given number
# of seconds, side by side, built with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzz/.  Each starts from its kept inputs (tests/fuzz/corpus/<name>/,
# and the fixture meets for the meet file); what it finds goes to
# build-fuzz/findings/<name>/.  Fails when any program finds a crash or hang:
# keep that input in tests/fuzz/corpus/<name>/ once it is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=$(nproc)
cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DLORVANE_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
names=()
for f in tests/fuzz/fuzz_*.cpp; do
  n=$(basename "$f" .cpp)
  names+=("${n#fuzz_}")
done
cmake --build build-fuzz -j "$jobs" --target "${names[@]/#/fuzz_}"
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# The programs run side by side; each writes its own log.
pids=()
for n in "${names[@]}"; do
  work=build-fuzz/findings/$n
  rm -rf "$work" && mkdir -p "$work/corpus"
  seeds=("tests/fuzz/corpus/$n")
  [ "$n" = meetfile ] && seeds+=(tests/fixtures/lvm)
  existing=()
  for s in "${seeds[@]}"; do [ -d "$s" ] && existing+=("$s"); done
  echo "fuzz $n: ${seconds}s"
  build-fuzz/bin/fuzz_"$n" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -artifact_prefix="$work/" "$work/corpus" "${existing[@]}" >"$work/log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!names[@]}"; do
  n=${names[$i]}
  work=build-fuzz/findings/$n
  if wait "${pids[$i]}"; then
    echo "fuzz $n: $(grep -E '^Done ' "$work/log" | tail -n 1)"
  else
    echo "fuzz $n: FAILED, see $work/log"
    tail -n 40 "$work/log"
    failed=1
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "fuzz: failed"
  exit 1
fi
echo "fuzz: every program ran ${seconds}s without a finding"
