#!/usr/bin/env bash
# Builds the libFuzzer harnesses in fuzz/ with clang into build-fuzz/ and runs
# each one until it has had the given CPU time (default 60 seconds), at the
# lowest priority so that it only takes what nobody else wants.
#
#   tools/fuzz.sh [cpu-seconds-per-target] [target...]
#
# Targets: profile number dispatch midi bitmap (all by default). Each target's
# corpus grows in build-fuzz/corpus/<target>, starting from the seeds in
# fuzz/corpus/<target>; inputs that break something are saved in
# build-fuzz/findings/<target>/. Needs clang++ and its fuzzer runtime
# (Debian: clang, libclang-rt-14-dev). The summary at the end gives, per
# target, the runs, executions per second of CPU time, the coverage and the
# findings; the exit status is 1 when anything was found.
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(profile number dispatch midi bitmap)
build=${VEXLAR_FUZZ_BUILD:-$root/build-fuzz}

mkdir -p "$build"
cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 2; }
nice -n 19 cmake --build "$build" -j2 --target fuzz_all || exit 2

# Files the harnesses write go to memory, not to the disk.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0
export LSAN_OPTIONS=suppressions=$root/tools/sanitizers/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
if [ -z "${VEXLAR_FUZZ_SOUNDFONT:-}" ] && [ -f /usr/share/sounds/sf2/TimGM6mb.sf2 ]; then
  export VEXLAR_FUZZ_SOUNDFONT=/usr/share/sounds/sf2/TimGM6mb.sf2  # the small one starts fast
fi

summary=()
found=0
for target in "${targets[@]}"; do
  program=$build/fuzz/fuzz_$target
  [ -x "$program" ] || { echo "no harness named $target"; exit 2; }
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  mkdir -p "$corpus" "$findings"
  log=$build/fuzz-$target.log
  : >"$log"
  runs=0 cpu=0 chunk=0
  # Wall time and CPU time part under load, so the run goes in slices until
  # the CPU time adds up.
  while awk -v c="$cpu" -v s="$seconds" 'BEGIN { exit !(c < s) }'; do
    left=$(awk -v c="$cpu" -v s="$seconds" 'BEGIN { l = int(s - c + 0.999); print (l < 120 ? l : 120) }')
    chunk=$((chunk + 1))
    used=$( { TIMEFORMAT='%U %S'; time nice -n 19 "$program" -max_total_time="$left" \
      -timeout=20 -rss_limit_mb=3072 -print_final_stats=1 \
      -artifact_prefix="$findings/" "$corpus" "$root/fuzz/corpus/$target" \
      >>"$log" 2>&1; } 2>&1)
    cpu=$(awk -v c="$cpu" -v u="$used" 'BEGIN { split(u, t, " "); print c + t[1] + t[2] }')
    n=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
    runs=$((runs + ${n:-0}))
    if grep -q '^==[0-9]*==ERROR\|^SUMMARY\|broken promise\|deadly signal\|Test unit written' "$log"; then
      break
    fi
  done
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]* corp: [0-9]*' "$log" | tail -1)
  rate=$(awk -v r="$runs" -v c="$cpu" 'BEGIN { printf "%d", (c > 0 ? r / c : 0) }')
  artifacts=$(find "$findings" -type f | wc -l)
  [ "$artifacts" -gt 0 ] && found=1
  summary+=("$(printf '%-9s runs %10d  cpu %6.0f s  exec/s %6d  %s  findings %d' \
    "$target" "$runs" "$cpu" "$rate" "$cov" "$artifacts")")
done

echo "--- fuzzing summary (logs and findings in $build)"
printf '%s\n' "${summary[@]}"
exit "$found"
