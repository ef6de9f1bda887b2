#!/usr/bin/env bash
# The Debian package, made by CPack from the finished build (nothing is
# compiled again): its file list, its Depends, lintian finding no error or
# warning, and the command-line tool run from a throw-away root the package
# is unpacked into.
#   Package_test.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1
id=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  fail "cpack"
}
debs=("$work"/out/tavrisk_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one tavrisk_*.deb, found: ${debs[*]}"
deb=${debs[0]}
echo "package: $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Package)" = tavrisk ] || fail "Package field"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture field"

# Exactly these files, nothing more (directories aside).
expected=$(
  {
    printf '%s\n' ./usr/bin/tavrisk ./usr/bin/tavrisk-cli ./usr/bin/tavrisk-harvest \
      "./usr/share/applications/$id.desktop" "./usr/share/metainfo/$id.metainfo.xml" \
      "./usr/share/icons/hicolor/scalable/apps/$id.svg" \
      ./usr/share/doc/tavrisk/copyright ./usr/share/doc/tavrisk/changelog.gz \
      ./usr/share/man/man1/tavrisk.1.gz ./usr/share/man/man1/tavrisk-cli.1.gz \
      ./usr/share/man/man1/tavrisk-harvest.1.gz \
      ./usr/lib/systemd/user/tavrisk-harvest@.service
    for size in 16 22 24 32 48 64 128 256; do
      echo "./usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
    done
  } | sort
)
actual=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort)
if [ "$actual" != "$expected" ]; then
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  fail "file list differs (< expected, > in the package)"
fi

# Depends: the shared libraries' packages found by dpkg-shlibdeps, plus the
# font and Qt's translations named by hand; no development package. A library
# is found by what it is, whatever its package is called on this release
# (Debian 13 renamed some for 64-bit time: libqt6core6t64).
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in 'libc6' 'libstdc\+\+6' 'libqt6core6(t64)?' 'libqt6widgets6(t64)?' \
  'libqt6webenginewidgets6(t64)?' 'libqt6svg6(t64)?'; do
  [[ "$depends" =~ (^|, )$needed\ \(\>=\  ]] || fail "Depends lacks the library '$needed' with a version"
done
for needed in 'fonts-wqy-zenhei | fonts-noto-cjk' 'qt6-translations-l10n'; do
  [[ "$depends" == *"$needed"* ]] || fail "Depends lacks '$needed'"
done
# One relation: a package name with an optional version, alternatives after "|".
one='[a-z0-9][a-z0-9.+-]+( \((<<|<=|=|>=|>>) [^)]+\))?'
relation="^$one( \| $one)*\$"
IFS=',' read -r -a entries <<<"$depends"
for entry in "${entries[@]}"; do
  entry=$(echo "$entry" | sed 's/^ *//; s/ *$//')
  [[ "$entry" =~ $relation ]] || fail "malformed Depends entry '$entry'"
  [[ "$entry" != *-dev* ]] || fail "Depends names a development package: '$entry'"
done
# Every package named is one the system's package lists know.
mapfile -t named < <(echo "$depends" | sed 's/([^)]*)//g; s/[,|]/ /g' | tr -s ' ' '\n' | sed '/^$/d')
known=$(apt-cache show "${named[@]}" 2>/dev/null | sed -n 's/^Package: //p' | sort -u)
unknown=$(comm -23 <(printf '%s\n' "${named[@]}" | sort -u) <(echo "$known"))
[ -z "$unknown" ] || fail "Depends names packages apt does not know: $unknown"

# Debian's own checker finds no error and no warning.
if ! lintian --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 ||
  grep -qE '^[EW]: ' "$work/lintian.txt"; then
  cat "$work/lintian.txt" >&2
  fail "lintian has findings"
fi

# Unpacked into a throw-away root, the command-line tool runs.
dpkg -x "$deb" "$work/root"
"$work/root/usr/bin/tavrisk-cli" --help >"$work/help.txt" || fail "unpacked tavrisk-cli --help"
grep -q '^Usage: tavrisk-cli' "$work/help.txt" || fail "unexpected help text"
file -b "$work/root/usr/bin/tavrisk" | grep -q 'stripped' || fail "programs are not stripped"
file -b "$work/root/usr/bin/tavrisk" | grep -q 'not stripped' && fail "programs are not stripped"
echo "package: ok"
