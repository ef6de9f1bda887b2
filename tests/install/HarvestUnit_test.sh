#!/usr/bin/env bash
# The harvest's user service: installed by a DESTDIR install, an instance of
# it passes systemd-analyze verify (its command made the installed program's
# path under the throw-away root; the manual pages are not looked up), and it
# names the exit statuses that end it for good. Skipped (77) where
# systemd-analyze is missing.
#   HarvestUnit_test.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1
command -v systemd-analyze >/dev/null || { echo "systemd-analyze missing: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
unit="$work/root/usr/lib/systemd/user/tavrisk-harvest@.service"
[ -f "$unit" ] || fail "no lib/systemd/user/tavrisk-harvest@.service"
grep -q '^ExecStart=/usr/bin/tavrisk-harvest --config %h/.config/tavrisk/harvests/%i.conf$' "$unit" || fail "ExecStart"
grep -q '^RestartPreventExitStatus=2 3 4$' "$unit" || fail "RestartPreventExitStatus"
grep -q '^RestartSec=10min$' "$unit" || fail "RestartSec"

mkdir -p "$work/units" "$work/runtime"
sed "s|/usr/bin/tavrisk-harvest|$work/root/usr/bin/tavrisk-harvest|" "$unit" > "$work/units/tavrisk-harvest@.service"
cd "$work/units"
XDG_RUNTIME_DIR="$work/runtime" systemd-analyze --user --man=no verify "$work/units/tavrisk-harvest@demo.service" \
  || fail "systemd-analyze verify"
echo "tavrisk-harvest@.service verified"
