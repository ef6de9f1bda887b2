#!/usr/bin/env bash
# Kills tavrisk-harvest with SIGKILL at random moments of a run kept in a
# state file, starting it again after each kill, against the local test
# engine; then checks that the output file holds the numbers of one
# uninterrupted run (each once, in order) and counts the pages the engine
# served beyond one per page (at most one per kill: the page in flight).
#   bench/kill_resume.sh [BUILD_DIR] [KILLS] [KEYWORDS] [PAGES_PER_KEYWORD]
# Defaults: build/release, 20 kills, 4 keywords of 75 pages (300 pages).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
kills=${2:-20}
keywords=${3:-4}
pages=${4:-75}
source "$root/bench/test_engine.sh"
bench_work KILL

for i in $(seq 1 "$keywords"); do printf 'kill keyword %d\r\n' "$i"; done > "$work/keywords.txt"
start_test_engine "$build" "$work/keywords.txt" "$pages"

run() {
  "$build/harvest-cli/tavrisk-harvest" --host "$host" --interval 1 --pages "$pages" --dedupe \
    -o "$work/numbers.txt" --state "$work/run.state" "$work/keywords.txt" >> "$work/printed" 2>> "$work/harvest.err" &
  harvest_pid=$!
}

start=$(date +%s)
killed=0
for k in $(seq 1 "$kills"); do
  run
  # A random moment between 9 s (the first page is read 8 s after a start)
  # and 9 + 20 s after the start.
  sleep "$((9 + RANDOM % 20)).$((RANDOM % 10))"
  if kill -9 "$harvest_pid" 2>/dev/null; then killed=$((killed + 1)); fi
  wait "$harvest_pid" 2>/dev/null || true
  harvest_pid=
done
run
status=0
wait "$harvest_pid" || status=$?
harvest_pid=
end=$(date +%s)
kill "$engine_pid"; wait "$engine_pid" 2>/dev/null || true
engine_pid=

# The numbers of an uninterrupted run: the engine's two per page.
for k in $(seq 1 "$keywords"); do
  for p in $(seq 0 $((pages - 1))); do
    for i in 1 2; do printf '0571-%03d%02d%02d\r\n' "$k" "$p" "$i"; done
  done
done > "$work/expected.txt"

served=$(sed -n 's/.*: \([0-9]*\) pages served.*/\1/p' "$work/engine.err")
total=$((keywords * pages))
echo "kills: $killed of $kills; last run's exit status: $status; time: $((end - start)) s"
echo "pages: $total; served: $served; served twice: $((served - total)) (at most one per kill)"
if cmp -s "$work/numbers.txt" "$work/expected.txt"; then
  echo "output: the numbers of one uninterrupted run ($(wc -l < "$work/expected.txt") lines)"
else
  echo "output: DIFFERS from one uninterrupted run"; diff "$work/expected.txt" "$work/numbers.txt" | head
  exit 1
fi
echo "duplicates in output: $(sort "$work/numbers.txt" | uniq -d | wc -l)"
[ "$status" -eq 0 ] && [ "$((served - total))" -le "$killed" ]
