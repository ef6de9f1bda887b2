#!/usr/bin/env bash
# The install tree: a DESTDIR install of the build into a throw-away folder
# holds the three programs, a valid desktop entry and metainfo, and the icon
# in every theme size. Started from there under Xvfb, the program's window
# carries the desktop entry's StartupWMClass, and the program keeps its
# settings in the user's XDG folder, starting from a settings file beside it.
#   InstallTree_test.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1
id=$2
work=$(mktemp -d)
app_pid=
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
usr="$work/root/usr"

for program in tavrisk tavrisk-cli tavrisk-harvest; do
  [ -x "$usr/bin/$program" ] || fail "bin/$program missing or not executable"
done
"$usr/bin/tavrisk-cli" --help | grep -q '^Usage: tavrisk-cli' || fail "installed tavrisk-cli --help"
"$usr/bin/tavrisk" --help | grep -q '^Usage: tavrisk' || fail "installed tavrisk --help"
for page in tavrisk tavrisk-cli tavrisk-harvest; do
  [ -f "$usr/share/man/man1/$page.1.gz" ] || fail "no manual page $page(1)"
done
for doc in copyright changelog.gz; do
  [ -f "$usr/share/doc/tavrisk/$doc" ] || fail "no /usr/share/doc/tavrisk/$doc"
done

# Without a display the window program says so in one line and ends with
# status 1 (Qt would abort with a notice about reinstalling it).
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/tavrisk" >"$work/nodisplay.out" 2>"$work/nodisplay.err" ||
  status=$?
[ "$status" -eq 1 ] || fail "without a display: status $status"
[ ! -s "$work/nodisplay.out" ] || fail "without a display: standard output '$(cat "$work/nodisplay.out")'"
[ "$(cat "$work/nodisplay.err")" = "tavrisk: needs a graphical display (on a machine without one: xvfb-run tavrisk)" ] ||
  fail "without a display: '$(cat "$work/nodisplay.err")'"

desktop="$usr/share/applications/$id.desktop"
metainfo="$usr/share/metainfo/$id.metainfo.xml"
[ -f "$desktop" ] || fail "no desktop entry $id.desktop"
[ -f "$metainfo" ] || fail "no metainfo $id.metainfo.xml"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"

key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Name)" = Tavrisk ] || fail "Name is '$(key Name)'"
[ -n "$(key 'Name\[zh_CN\]')" ] || fail "no Chinese name"
[ "$(key Exec)" = tavrisk ] || fail "Exec is '$(key Exec)'"
[ "$(key Icon)" = "$id" ] || fail "Icon is '$(key Icon)'"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "metainfo launchable"

icons="$usr/share/icons/hicolor"
[ -f "$icons/scalable/apps/$id.svg" ] || fail "no scalable icon"
for size in 16 22 24 32 48 64 128 256; do
  png="$icons/${size}x${size}/apps/$id.png"
  [ -f "$png" ] || fail "no ${size}px icon"
  file -b "$png" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" || fail "$png: $(file -b "$png")"
done

# Started from the installed tree, as a user whose XDG folders are not set.
home="$work/home"
mkdir -p "$home"
printf '[config]\r\nspeed=8\r\n[engine]\r\nhost=127.0.0.1:9\r\n' >"$usr/bin/tavrisk.ini"
wm_class=$(key StartupWMClass)
[ -n "$wm_class" ] || fail "no StartupWMClass"
cat >"$work/session.sh" <<SESSION
set -u
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" QT_QPA_PLATFORM=xcb "$usr/bin/tavrisk" >"$work/app.log" 2>&1 &
echo \$! >"$work/app.pid"
# Wait for the window, up to a minute.
for _ in \$(seq 1 300); do
  if xwininfo -root -tree | grep -q '"$wm_class" "$wm_class")'; then
    xwininfo -root -tree | grep '"$wm_class" "$wm_class")' | head -1 >"$work/window"
    break
  fi
  sleep 0.2
done
kill "\$(cat "$work/app.pid")"
wait
SESSION
xvfb-run -a bash "$work/session.sh"
[ -s "$work/window" ] || { cat "$work/app.log" >&2; fail "no window of class $wm_class"; }
window_id=$(awk '{print $1}' "$work/window")
echo "window: $(cat "$work/window")"
# The terminal shows the program's own lines only: at a plain start, none (no
# notice of Qt's or the web engine's).
[ ! -s "$work/app.log" ] || { cat "$work/app.log" >&2; fail "the window's start wrote to the terminal"; }

[ "$(cat "$home/.config/tavrisk/tavrisk.ini" 2>/dev/null)" = "$(cat "$usr/bin/tavrisk.ini")" ] ||
  fail "the settings beside the installed program were not carried to ~/.config/tavrisk/tavrisk.ini"
leftovers=$(find "$work/root" -newer "$usr/bin/tavrisk.ini" ! -path "$usr/bin/tavrisk.ini" | head -5)
[ -z "$leftovers" ] || fail "the installed program wrote into its tree: $leftovers"
echo "install tree: ok (window $window_id)"
