#!/usr/bin/env bash
# What --stop-after-dry saves and costs: tavrisk-harvest --dedupe over a list
# of GROUPS product phrases with four fax labels each, PAGES result pages a
# keyword, against the local test engine in its diminishing yield (a
# keyword's deeper pages and its phrase's other labels bring fewer new
# numbers, as a real list's do; see TestEngine::DiminishingNumbersOn). Runs
# once without the option and once for each N given, and prints for each the
# requests, the new numbers, the requests per new number and the share of the
# numbers of the run without the option that it found.
#   bench/dry_pages.sh [BUILD_DIR] [GROUPS] [PAGES] [N...]
# Defaults: build/release, 2 phrases (8 keywords), 15 pages, N = 1 2 3 5.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
groups=${2:-2}
pages=${3:-15}
shift $(($# < 3 ? $# : 3))
tries=("$@")
[ ${#tries[@]} -gt 0 ] || tries=(1 2 3 5)
harvest=$build/harvest-cli/tavrisk-harvest
source "$root/bench/test_engine.sh"
bench_work

for g in $(seq 1 "$groups"); do
  for label in fax tel-fax chuanzhen f; do printf 'goods%d %s\r\n' "$g" "$label"; done
done > "$work/keywords.txt"
start_test_engine "$build" --yield diminishing "$work/keywords.txt" "$pages"

printf '%-8s %9s %12s %24s %22s %7s\n' "N" "requests" "new numbers" "requests per new number" \
  "share of the numbers" "time"
all=
for n in off "${tries[@]}"; do
  dry=()
  [ "$n" = off ] || dry=(--stop-after-dry "$n")
  rm -f "$work/out.txt" "$work/run.state"
  start=$(date +%s)
  "$harvest" --host "$host" --interval 1 --pages "$pages" --dedupe -o "$work/out.txt" \
    --state "$work/run.state" "${dry[@]}" "$work/keywords.txt" > /dev/null 2> "$work/harvest.err" ||
    { cat "$work/harvest.err" >&2; exit 1; }
  end=$(date +%s)
  requests=$(sed -n 's/.*; \([0-9]*\) requests.*/\1/p' "$work/harvest.err" | tail -1)
  found=$(sort -u "$work/out.txt" | wc -l)
  [ -n "$all" ] || { all=$found; sort -u "$work/out.txt" > "$work/all.txt"; }
  share=$(sort -u "$work/out.txt" | comm -12 - "$work/all.txt" | wc -l)
  awk -v n="$n" -v r="$requests" -v f="$found" -v s="$share" -v a="$all" -v t=$((end - start)) \
    'BEGIN { printf "%-8s %9d %12d %24.2f %21.1f%% %6ds\n", n, r, f, r / f, 100 * s / a, t }'
done
