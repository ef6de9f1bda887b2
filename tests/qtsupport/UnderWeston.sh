#!/usr/bin/env bash
# Runs a Qt test program as a Wayland client of a headless weston of its own:
#   UnderWeston.sh PROGRAM [ARGUMENTS...]
# The compositor draws into memory on the CPU and listens on a socket in a
# fresh runtime folder, so no other client reaches it and runs side by side
# do not meet; it is stopped when the program ends. The program's status is
# the script's; weston's log is printed when the program fails.
set -euo pipefail

runtime=$(mktemp -d "${TMPDIR:-/tmp}/tavrisk-weston.XXXXXX")
chmod 700 "$runtime"
socket=wayland-tavrisk
weston_pid=
finish() {
  if [ -n "$weston_pid" ]; then
    kill "$weston_pid" 2>/dev/null || true
    wait "$weston_pid" 2>/dev/null || true
  fi
  rm -rf "$runtime"
}
trap finish EXIT

# weston 10 (Debian 12) names its backend headless-backend.so and its CPU
# renderer --use-pixman; later ones say headless and --renderer=pixman.
help=$(weston --help 2>&1 || true)
backend=headless
renderer=--renderer=pixman
if grep -q -- 'headless-backend.so' <<<"$help"; then
  backend=headless-backend.so
fi
if ! grep -q -- '--renderer' <<<"$help"; then
  renderer=--use-pixman
fi
XDG_RUNTIME_DIR=$runtime weston --backend="$backend" "$renderer" --no-config --idle-time=0 \
  --socket="$socket" --width=1280 --height=800 >"$runtime/weston.log" 2>&1 &
weston_pid=$!

# The socket is there once weston takes clients (within a second; 20 s is a
# guard for a loaded machine).
for _ in $(seq 200); do
  [ -S "$runtime/$socket" ] && break
  if ! kill -0 "$weston_pid" 2>/dev/null; then
    echo "UnderWeston.sh: weston ended before it took clients:" >&2
    cat "$runtime/weston.log" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -S "$runtime/$socket" ]; then
  echo "UnderWeston.sh: weston made no socket in 20 s:" >&2
  cat "$runtime/weston.log" >&2
  exit 1
fi

status=0
env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" TAVRISK_TEST_PLATFORM=wayland "$@" || status=$?
if [ "$status" -ne 0 ]; then
  echo "UnderWeston.sh: the program ended with status $status; weston's log:" >&2
  cat "$runtime/weston.log" >&2
fi
exit "$status"
