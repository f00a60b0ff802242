#!/usr/bin/env bash
# Runs every test program of a build whole, in one process, in random order,
# once per seed: a game runs all of this in one process, so state one test
# leaves behind must not break the next. CTest's per-case runs cannot see that.
#
#   scripts/run-whole.sh BUILD_DIR [--no-jvm] [--seeds "1 2 3"] [--jobs N] [PROGRAM...]
#
# --no-jvm skips the suites that embed the JVM (the sanitizer builds).
# Tests marked "// Fresh process: <why>" on the line above their TEST line
# are left out of the whole runs and run alone, each in a process of its own.
# A failure prints the program's log and the command that repeats it.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: $0 BUILD_DIR [--no-jvm] [--seeds \"S...\"] [--jobs N] [PROGRAM...]" >&2; exit 2; }
[ $# -ge 1 ] || usage
build=$1; shift
no_jvm=false
seeds="$((RANDOM % 99999 + 1)) $((RANDOM % 99999 + 1)) $((RANDOM % 99999 + 1))"
jobs=$(nproc)
programs=()
while [ $# -gt 0 ]; do
  case $1 in
    --no-jvm) no_jvm=true ;;
    --seeds) [ $# -ge 2 ] || usage; seeds=$2; shift ;;
    --jobs) [ $# -ge 2 ] || usage; jobs=$2; shift ;;
    -*) usage ;;
    *) programs+=("$1") ;;
  esac
  shift
done
if [ ${#programs[@]} -eq 0 ]; then
  for p in "$build"/tests/*_tests; do [ -x "$p" ] && programs+=("$(basename "$p")"); done
fi
[ ${#programs[@]} -gt 0 ] || { echo "run-whole: no test programs in $build/tests" >&2; exit 1; }

# The tests that need a process of their own, as Suite.Name.
fresh=$(grep -rh -A1 --include='*.cpp' '^[[:space:]]*// Fresh process:' tests \
  | sed -nE 's/^[[:space:]]*(TEST|TEST_F)\([[:space:]]*([A-Za-z0-9_]+),[[:space:]]*([A-Za-z0-9_]+)\).*/\2.\3/p' | sort -u || true)
exclude=$(echo "$fresh" | paste -sd: -)
$no_jvm && exclude=${exclude:+$exclude:}'*Jvm.*'
filter=${exclude:+-$exclude}

out=$build/whole
rm -rf "$out"; mkdir -p "$out"
echo "run-whole: ${#programs[@]} programs, seeds: $seeds${filter:+, filter $filter}"

run_one() {  # program seed
  local p=$1 seed=$2 log=$out/$1.$2.log start=$SECONDS rc=0
  timeout 1200 "$build/tests/$p" --gtest_shuffle --gtest_random_seed="$seed" ${filter:+--gtest_filter="$filter"} \
    >"$log" 2>&1 || rc=$?
  echo "$rc $((SECONDS - start))" >"$log.rc"
}

running=0
for seed in $seeds; do
  for p in "${programs[@]}"; do
    if [ $running -ge "$jobs" ]; then wait -n || true; running=$((running - 1)); fi
    run_one "$p" "$seed" &
    running=$((running + 1))
  done
done
wait

failed=()
for seed in $seeds; do
  for p in "${programs[@]}"; do
    read -r rc secs <"$out/$p.$seed.log.rc"
    if [ "$rc" = 0 ]; then echo "$p seed $seed: ok ($secs s)"; else echo "$p seed $seed: FAILED (exit $rc, $secs s)"; failed+=("$p.$seed"); fi
  done
done

# The fresh-process tests, each alone in the programs that hold it.
for t in $fresh; do
  $no_jvm && [[ ${t%%.*} == *Jvm ]] && continue
  for p in "${programs[@]}"; do
    "$build/tests/$p" --gtest_list_tests --gtest_filter="$t" 2>/dev/null | grep -q '^  ' || continue
    log=$out/$p.$t.log
    if timeout 600 "$build/tests/$p" --gtest_filter="$t" >"$log" 2>&1; then echo "$p $t alone: ok"
    else echo "$p $t alone: FAILED"; failed+=("$p.$t"); fi
  done
done

for f in "${failed[@]}"; do
  p=${f%%.*}; rest=${f#*.}
  echo "== $p ($rest) failed; its output ($out/$f.log):"
  if grep -qE 'Failure$|^\[  FAILED  \]' "$out/$f.log"; then
    grep -B3 -A12 -E 'Failure$|^\[  FAILED  \]' "$out/$f.log" | head -n 200
  else
    tail -n 40 "$out/$f.log"
  fi
  if [[ $rest =~ ^[0-9]+$ ]]; then
    echo "repeat: $build/tests/$p --gtest_shuffle --gtest_random_seed=$rest${filter:+ --gtest_filter='$filter'}"
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "run-whole: failed: ${failed[*]}"; exit 1; }
echo "run-whole: all passed"
