#!/usr/bin/env bash
# The manual pages the build compresses for the package are in step with the
# programs: every option a program's --help names (in its usage lines or its
# list of options) has an entry in the page, under the command it belongs to,
# and the page has no entry for an option the program no longer names (the
# help options aside, which every command takes); tavrisk-harvest's exit
# statuses are the page's. And man reads each page without a warning, in a
# UTF-8 locale and in the plain C locale.
#   ManPages_test.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1
pages="$build/packaging/man"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The options named by a help text on standard input.
help_options() {
  local text
  text=$(cat)
  {
    sed -n '/^Usage:/,/^$/p' <<<"$text" | grep -oE -- '(^|[[ ])--?[a-z][a-z-]*' | sed 's/^[[ ]//'
    sed -n 's/^ \{2,\}\(--\{0,1\}[a-z][a-z-]*\).*/\1/p' <<<"$text"
  } | sort -u
}

# The options a page lists as entries (the tag lines after .TP) in section
# SECTION, and there in subsection SUBSECTION when one is given.
page_options() {
  local page=$1 section=$2 subsection=${3:-}
  zcat "$pages/$page.1.gz" | sed 's/\\-/-/g' | awk -v sh=".SH $section" -v ss="$subsection" '
    /^\.SH / { insh = ($0 == sh); inss = (ss == ""); next }
    /^\.SS / { inss = (ss == "" || $0 == ".SS " ss); next }
    /^\.TP/ { tag = 1; next }
    tag { tag = 0; if (insh && inss) print }
  ' | grep -oE -- '(^|[ "])--?[a-z][a-z-]*' | sed 's/^[ "]//' | sort -u
}

# Names WHAT's differences between the help's options and the page's.
compare() {
  local what=$1 help=$2 page=$3
  local missing extra
  missing=$(comm -23 <(echo "$help") <(echo "$page") | sed '/^$/d')
  extra=$(comm -13 <(echo "$help") <(echo "$page") | grep -vxE -- '--help|-h' | sed '/^$/d' || true)
  [ -z "$missing" ] || fail "$what: --help names options the manual page lacks: $(echo $missing)"
  [ -z "$extra" ] || fail "$what: the manual page lists options --help does not name: $(echo $extra)"
}

for page in tavrisk tavrisk-cli tavrisk-harvest; do
  [ -f "$pages/$page.1.gz" ] || { fail "no manual page $page.1.gz"; continue; }
  gzip -t "$pages/$page.1.gz" || fail "$page.1.gz is not gzip data"
  # As lintian reads it, and as a terminal without UTF-8 shows it.
  for locale in C.UTF-8 C; do
    warnings=$(zcat "$pages/$page.1.gz" | LC_ALL=$locale MANROFFSEQ='' MANWIDTH=80 \
      man --warnings -l - 2>&1 >/dev/null || true)
    [ -z "$warnings" ] || fail "man warns about $page(1) in the locale $locale: $warnings"
  done
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' ENVIRONMENT FILES EXAMPLES 'SEE ALSO'; do
    zcat "$pages/$page.1.gz" | grep -qx "\.SH \"\{0,1\}$section\"\{0,1\}" || fail "$page(1) has no section $section"
  done
done

# The window program.
compare tavrisk "$("$build/app/tavrisk" --help | help_options)" "$(page_options tavrisk OPTIONS)"

# The headless search, and its exit statuses.
harvest_help=$("$build/harvest-cli/tavrisk-harvest" --help)
compare tavrisk-harvest "$(help_options <<<"$harvest_help")" "$(page_options tavrisk-harvest OPTIONS)"
help_statuses=$(sed -n '/^Exit status:/,$p' <<<"$harvest_help" | tr '\n' ' ' |
  grep -oE '(^|[ ,:])[0-9]+ (when|for)' | grep -oE '[0-9]+' | sort -u)
page_statuses=$(zcat "$pages/tavrisk-harvest.1.gz" | awk '
  /^\.SH / { in_exit = ($0 == ".SH EXIT STATUS"); next }
  /^\.TP/ { tag = 1; next }
  tag { tag = 0; if (in_exit) print $2 }' | sort -u)
[ "$help_statuses" = "$page_statuses" ] ||
  fail "tavrisk-harvest: exit statuses in --help ($(echo $help_statuses)) and in the page ($(echo $page_statuses))"

# The command-line tool: its commands, and each command's options.
cli="$build/cli/tavrisk-cli"
commands=$("$cli" --help | sed -n 's/^  \([a-z][a-z]*\)\t.*/\1/p' | sort)
page_commands=$(zcat "$pages/tavrisk-cli.1.gz" | awk '
  /^\.SH / { in_commands = ($0 == ".SH COMMANDS"); next }
  in_commands && /^\.SS / { print $2 }' | sort)
[ -n "$commands" ] || fail "tavrisk-cli --help lists no commands"
[ "$commands" = "$page_commands" ] ||
  fail "tavrisk-cli: commands in --help ($(echo $commands)) and in the page ($(echo $page_commands))"
for command in $commands; do
  compare "tavrisk-cli $command" "$("$cli" "$command" --help | help_options)" \
    "$(page_options tavrisk-cli COMMANDS "$command")"
done

[ "$failures" -eq 0 ] || exit 1
echo "manual pages: in step with --help"
