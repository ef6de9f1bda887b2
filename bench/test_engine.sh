# Sourced by the bench scripts that run tavrisk-harvest against the local
# test engine: a work folder, removed at exit together with the engine and a
# harvest still running, and the engine started in it.
#   bench_work [SIGNAL]                  $work: a new folder; at exit the
#                                        harvest $harvest_pid (when set) gets
#                                        SIGNAL (default TERM), the engine TERM
#   start_test_engine BUILD_DIR ARGS...  tavrisk-test-engine ARGS in the
#                                        background: $engine_pid, and $host
#                                        once it listens

bench_work() {
  work=$(mktemp -d)
  engine_pid=
  harvest_pid=
  bench_harvest_signal=${1:-TERM}
  trap bench_cleanup EXIT
  # Qt WebEngine's sandbox does not run as root.
  [ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
}

bench_cleanup() {
  [ -n "$harvest_pid" ] && kill -s "$bench_harvest_signal" "$harvest_pid" 2>/dev/null || true
  [ -n "$engine_pid" ] && kill "$engine_pid" 2>/dev/null || true
  rm -rf "$work"
}

start_test_engine() {
  local build=$1
  shift
  "$build/tests/tavrisk-test-engine" "$@" > "$work/host" 2> "$work/engine.err" &
  engine_pid=$!
  for _ in $(seq 1 50); do [ -s "$work/host" ] && break; sleep 0.1; done
  host=$(cat "$work/host")
}
