#!/usr/bin/env bash
# What the engine sees of a run: tavrisk-harvest over KEYWORDS keywords of
# PAGES result pages each against the local test engine, whose pages carry
# the engine's <noscript> refresh, then --check ten times on a result page
# with a next link. Prints the documents the engine served per result page
# asked for (1.00 when no page is requested twice) and the ten --check exit
# statuses (0 each time when --check reads the page it asked for).
#   bench/requests_per_page.sh [BUILD_DIR] [FORM] [KEYWORDS] [PAGES] [HARVEST_PROGRAM]
# Defaults: build/release, the 2019 form, 20 keywords, 2 pages each, the
# build's tavrisk-harvest. FORM is one of tavrisk-test-engine's --form values.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
form=${2:-2019}
keywords=${3:-20}
pages=${4:-2}
harvest=${5:-$build/harvest-cli/tavrisk-harvest}
source "$root/bench/test_engine.sh"
bench_work

for i in $(seq 1 "$keywords"); do printf 'fax%d\r\n' "$i"; done > "$work/keywords.txt"
start_test_engine "$build" --form "$form" "$work/keywords.txt" "$((pages + 1))"

start=$(date +%s)
status=0
"$harvest" --host "$host" --interval 1 --pages "$pages" "$work/keywords.txt" \
  > "$work/numbers" 2> "$work/harvest.err" || status=$?
end=$(date +%s)
checks=()
for _ in $(seq 1 10); do
  check=0
  "$harvest" --host "$host" --check fax1 2> "$work/check.err" || check=$?
  checks+=("$check")
done
kill -INT "$engine_pid"
wait "$engine_pid" || true
engine_pid=
served=$(sed -n 's/.*: \([0-9]*\) pages served.*/\1/p' "$work/engine.err")
noscript=$(sed -n 's/.* \([0-9]*\) requests for the no-script address.*/\1/p' "$work/engine.err")
asked=$((keywords * pages + 10))
echo "form $form: $keywords keywords x $pages pages, harvest exit status $status, $((end - start)) s," \
  "$(wc -l < "$work/numbers") numbers"
echo "result pages asked for: $asked (the run's and ten --check), result pages served: $served," \
  "no-script requests: $noscript"
awk -v a="$asked" -v s="$served" -v n="$noscript" \
  'BEGIN { printf "documents the engine served per page asked for: %.2f\n", (s + n) / a }'
echo "--check exit statuses: ${checks[*]}"
