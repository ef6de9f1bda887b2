#!/usr/bin/env bash
# Makes the Debian changelog of the package from CHANGELOG.md, compressed as
# Debian wants it (gzip -9n: no name, no time stamp, so the same text gives the
# same bytes). Every "## VERSION (YYYY-MM-DD)" heading becomes an entry, its
# "- " items (with their indented continuation lines) the entry's items,
# rewrapped to Debian's line width. The newest entry must be the version being
# built.
#   DebianChangelog.sh CHANGELOG.md PACKAGE VERSION MAINTAINER OUTPUT.gz
set -euo pipefail
source=$1
package=$2
version=$3
maintainer=$4
output=$5

top=$(sed -n 's/^## \([^ ]*\) (.*$/\1/p' "$source" | head -n 1)
if [ "$top" != "$version" ]; then
  echo "$source: the newest entry is '${top:-none}', the version built is $version" >&2
  exit 1
fi

# The items of each version, one line each: "V<tab>version<tab>date" starts an
# entry, "I<tab>text" is an item.
records=$(awk '
  function flush() { if (item != "") { print "I\t" item; item = "" } }
  /^## / {
    flush()
    if (match($0, /^## [^ ]+ \([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\)$/) == 0) {
      print "bad heading: " $0 > "/dev/stderr"; exit 1
    }
    split($0, f, /[ ()]+/)
    print "V\t" f[2] "\t" f[3]
    inversion = 1; next
  }
  !inversion { next }
  /^- / { flush(); item = substr($0, 3); next }
  /^  +[^ ]/ && item != "" { sub(/^ +/, ""); item = item " " $0; next }
  { flush() }
  END { flush() }
' "$source")

text=$(
  first=1
  while IFS=$'\t' read -r kind a b; do
    if [ "$kind" = V ]; then
      if [ "$first" -eq 0 ]; then
        printf '\n -- %s  %s\n\n' "$maintainer" "$when"
      fi
      first=0
      when=$(LC_ALL=C date -u -R -d "$b")
      printf '%s (%s) unstable; urgency=medium\n\n' "$package" "$a"
    else
      printf '%s\n' "$a" | fold -s -w 74 | sed '1s/^/  * /; 2,$s/^/    /; s/ *$//'
    fi
  done <<<"$records"
  printf '\n -- %s  %s\n' "$maintainer" "$when"
)
printf '%s\n' "$text" | gzip -9n >"$output"
