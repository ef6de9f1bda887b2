#!/usr/bin/env bash
# The CPU time (user + system) clang-tidy spends on each unit scripts/lint
# checks, one unit at a time with the same checks (.clang-tidy) and the
# compile commands of the release build, largest first, and their sum. CPU
# time rather than wall time, so that a machine shared with other work still
# gives figures to compare.
#   bench/lint_times.sh [BUILD_DIR] [FILE...]
# Defaults: build/release and every .cpp of the repository that the build's
# compile commands hold (as scripts/lint). Takes as long as lint on one core.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
shift $(($# > 0 ? 1 : 0))
cd "$root"
if [ $# -gt 0 ]; then
  units=("$@")
else
  mapfile -t units < <(git ls-files '*.cpp')
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
TIMEFORMAT='%U %S'
for unit in "${units[@]}"; do
  if ! grep -qF "\"$root/$unit\"" "$build/compile_commands.json"; then
    continue
  fi
  seconds=$({ time clang-tidy -quiet -p "$build" "$root/$unit" >/dev/null 2>&1; } 2>&1) || true
  awk -v unit="$unit" '{ printf "%8.1f  %s\n", $1 + $2, unit }' <<<"$seconds" | tee -a "$out" >&2
done
echo "Largest first (CPU seconds):"
sort -rn "$out"
awk '{ sum += $1 } END { printf "%8.1f  in all, %d units\n", sum, NR }' "$out"
