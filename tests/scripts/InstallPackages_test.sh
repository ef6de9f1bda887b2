#!/usr/bin/env bash
# How the scripts install missing packages for a normal user, on a stand-in
# system: sudo, id, apt-get and dpkg-query are small fakes on a PATH of their
# own, which record how they were called. A user who may not use sudo is told
# what to do before sudo is ever asked for a password; one who may sees a
# line per step, apt's output going to a log whose place is printed when a
# step fails.
#   InstallPackages_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A copy of the scripts in a tree of its own, so the log lands in its build/.
mkdir -p "$work/tree/scripts"
cp "$source_dir/scripts/common.sh" "$work/tree/scripts/"
cat >"$work/tree/scripts/install" <<'EOF'
#!/usr/bin/env bash
set -euo pipefail
source "$(dirname "$0")/common.sh"
tavrisk_install_packages cmake g++
echo "after the install"
EOF

# The system: real tools for what the scripts use besides the fakes.
bin="$work/bin"
mkdir -p "$bin"
for tool in bash cat grep sed tr head tail mkdir basename dirname awk true; do
  ln -s "$(type -P "$tool")" "$bin/$tool"
done
cat >"$bin/id" <<'EOF'
#!/bin/bash
case "$*" in
  -u) echo 1000 ;;
  -un) echo alice ;;
  -nG) echo "alice $SESSION_GROUPS" ;;
  "-nG alice") echo "alice $USER_GROUPS" ;;
  *) echo "fake id: $*" >&2; exit 1 ;;
esac
EOF
cat >"$bin/dpkg-query" <<'EOF'
#!/bin/bash
exit 1
EOF
cat >"$bin/apt-get" <<'EOF'
#!/bin/bash
echo "apt-get $*" >>"$CALLS"
for i in $(seq 1 50); do echo "Get:$i progress line"; done
[ "$1" != install ] || [ -z "${APT_FAILS:-}" ] || { echo "E: Unable to locate package g++"; exit 100; }
EOF
cat >"$bin/fake-sudo" <<'EOF'
#!/bin/bash
echo "sudo $*" >>"$CALLS"
if [ "$1" = -n ]; then
  [ -n "${SUDO_NOPASSWD:-}" ] || exit 1
  shift
  exec "$@"
fi
[ -n "${SUDO_ALLOWED:-}" ] || { echo "alice is not in the sudoers file." >&2; exit 1; }
exec "$@"
EOF
ln -s "$(type -P seq)" "$bin/seq"
chmod +x "$bin"/*

# Runs the script as the user the variables describe; gives its output and
# the calls of sudo and apt-get, in "$work/out" and "$work/calls".
run() {
  : >"$work/calls"
  rm -f "$bin/sudo"
  if [ "$1" = with-sudo ]; then ln -s fake-sudo "$bin/sudo"; fi
  shift
  status=0
  env -i PATH="$bin" CALLS="$work/calls" "$@" bash "$work/tree/scripts/install" >"$work/out" 2>&1 || status=$?
}
calls() { cat "$work/calls"; }
output() { cat "$work/out"; }

# sudo missing: how to install it, through a login shell (plain su keeps a
# PATH without adduser), and that a new login is needed.
run without-sudo
[ "$status" -eq 1 ] || fail "no sudo: status $status"
output | grep -qF "su - -c 'apt-get install sudo && adduser alice sudo'" || fail "no sudo: $(output)"
output | grep -q "log in again" || fail "no sudo: no word of a new login: $(output)"
[ ! -s "$work/calls" ] || fail "no sudo: called $(calls)"

# sudo installed, the user not allowed: said before sudo asks for a password.
run with-sudo
[ "$status" -eq 1 ] || fail "not allowed: status $status"
output | grep -q "alice may not use sudo" || fail "not allowed: $(output)"
output | grep -qF "su - -c 'adduser alice sudo'" || fail "not allowed: $(output)"
[ "$(calls)" = "sudo -n true" ] || fail "not allowed: sudo was asked more than whether it needs a password: $(calls)"

# Added to the group sudo, but this login began before that.
run with-sudo USER_GROUPS=sudo
[ "$status" -eq 1 ] || fail "new group: status $status"
output | grep -q "log out and in again" || fail "new group: $(output)"

# Allowed: by the group (sudo will ask for the password), or without a password.
for allowed in "SESSION_GROUPS=sudo SUDO_ALLOWED=1" "SUDO_NOPASSWD=1 SUDO_ALLOWED=1"; do
  # shellcheck disable=SC2086
  run with-sudo $allowed
  [ "$status" -eq 0 ] || fail "allowed ($allowed): status $status: $(output)"
  calls | grep -qx "sudo apt-get install -y --no-install-recommends cmake g++" ||
    fail "allowed ($allowed): calls $(calls)"
  lines=$(output | wc -l)
  [ "$lines" -le 6 ] || fail "allowed ($allowed): $lines lines of output: $(output)"
  output | grep -q "Get:" && fail "allowed ($allowed): apt's progress shown"
  output | grep -qx "after the install" || fail "allowed ($allowed): the script did not go on"
  grep -q "Get:50" "$work/tree/build/install-packages.log" || fail "allowed ($allowed): apt's output not in the log"
done

# A failing step: apt's last lines and where its whole output is.
run with-sudo SUDO_NOPASSWD=1 SUDO_ALLOWED=1 APT_FAILS=1
[ "$status" -eq 1 ] || fail "apt fails: status $status"
output | grep -q "E: Unable to locate package g++" || fail "apt fails: its error not shown: $(output)"
output | grep -qF "$work/tree/build/install-packages.log" || fail "apt fails: the log not named: $(output)"
output | grep -q "after the install" && fail "apt fails: the script went on"

[ "$failures" -eq 0 ] || exit 1
echo "installing packages: ok"
