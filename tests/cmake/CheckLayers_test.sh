#!/usr/bin/env bash
# The layer check run on small trees of one file each: an include across the
# layers fails it, naming file, line and include; an allowed one passes.
#   CheckLayers_test.sh CMAKE CHECK_SCRIPT SOURCE_TREE
set -uo pipefail
cmake=$1
check=$2
source_tree=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# run_check ROOT: runs the check, leaving its status in $status and its
# output in $output.
run_check() {
  output=$("$cmake" -DROOT="$1" -P "$check" 2>&1)
  status=$?
}

# expect VERDICT FILE INCLUDE: a tree whose FILE has INCLUDE on its third line.
expect() {
  local verdict=$1 file=$2 include=$3
  local root="$work/tree"
  rm -rf "$root"
  mkdir -p "$root/$(dirname "$file")"
  printf '// A unit.\n#include <string>\n%s\n#include <vector>\n' "$include" >"$root/$file"
  run_check "$root"
  if [ "$verdict" = pass ]; then
    if [ "$status" -ne 0 ]; then
      echo "FAIL: $file with '$include' should pass:"
      echo "$output"
      failures=$((failures + 1))
    fi
  else
    if [ "$status" -eq 0 ]; then
      echo "FAIL: $file with '$include' should fail the check"
      failures=$((failures + 1))
    elif ! grep -qF "$root/$file:3: $(sed 's/^ *//' <<<"$include")" <<<"$output"; then
      echo "FAIL: $file with '$include': the message does not name $file:3 and the include:"
      echo "$output"
      failures=$((failures + 1))
    fi
  fi
}

# VERDICT|FILE|INCLUDE, one case a line; other lines are comments.
while IFS='|' read -r verdict file include; do
  case $verdict in
    pass | fail) expect "$verdict" "$file" "$include" ;;
  esac
done <<'CASES'
# A lower layer reaching up, and the two halves of the core reaching sideways.
fail|platform/Clock.h|#include "harvest/SearchRun.h"
fail|harvest/SearchRun.cpp|#include "files/Settings.h"
fail|files/Settings.cpp|#include "harvest/QueryUrl.h"
fail|cli/UrlCommand.cpp|#include "qt/Texts.h"
fail|qt/Texts.cpp|#include "app/MainWindow.h"
fail|qt/Texts.cpp|#include "harvest-cli/HeadlessHarvest.h"
fail|app/about/AboutBox.cpp|#include "harvest-cli/HeadlessHarvest.h"
fail|harvest-cli/HeadlessHarvest.cpp|#include "app/MainWindow.h"
fail|harvest-cli/HeadlessHarvest.cpp|#include "cli/CliMain.h"
fail|app/MainWindow.cpp|#include "cli/Commands.h"
fail|app/MainWindow.cpp|#include "tests/support/TestEngine.h"
fail|platform/Clock.cpp|#include "../harvest/SearchRun.h"
fail|harvest/SearchRun.cpp|#include <platform/../app/MainWindow.h>
fail|files/Settings.cpp|  #  include "app/MainWindow.h"
# Qt headers in the core and tavrisk-cli, in each spelling.
fail|platform/Text.cpp|#include <QString>
fail|harvest/SearchRun.h|#include <QtCore/QString>
fail|files/Settings.cpp|#include <QtGlobal>
fail|cli/main.cpp|#include <qglobal.h>
fail|cli/main.cpp|#include "QString"

# Downward, sideways within a folder, and anything from tests/.
pass|platform/Text.cpp|#include "platform/Clock.h"
pass|harvest/SearchRun.cpp|#include "platform/Clock.h"
pass|files/Settings.cpp|#include "platform/IniFile.h"
pass|cli/UrlCommand.cpp|#include "harvest/QueryUrl.h"
pass|cli/MergeCommand.cpp|#include "files/NumberMerge.h"
pass|qt/WebViewPage.cpp|#include "harvest/PagePort.h"
pass|qt/WebViewPage.cpp|#include <QWebEngineView>
pass|app/MainWindow.cpp|#include "qt/Texts.h"
pass|app/about/AboutBox.cpp|#include "app/MessageBoxes.h"
pass|harvest-cli/HeadlessHarvest.cpp|#include "qt/WebViewPage.h"
pass|harvest-cli/HeadlessHarvest.cpp|#include <QTimer>
pass|tests/app/MainWindow_test.cpp|#include "app/MainWindow.h"
# Standard headers that merely start with q, a commented-out include and
# generated headers that name no folder.
pass|platform/Text.cpp|#include <queue>
pass|harvest/SearchRun.cpp|// #include <QString>
pass|platform/Text.cpp|#include <net/if.h>
pass|qt/Texts.cpp|#include "moc_Texts.cpp"
CASES

# Every finding of a tree is listed, with the line it stands on.
root="$work/many"
mkdir -p "$root/platform" "$root/harvest"
printf '#include <QString>\n' >"$root/platform/A.cpp"
printf '#include "platform/A.h"\n\n\n#include "files/B.h"\n' >"$root/harvest/B.cpp"
run_check "$root"
for want in "$root/platform/A.cpp:1: #include <QString>" "$root/harvest/B.cpp:4: #include \"files/B.h\""; do
  if [ "$status" -eq 0 ] || ! grep -qF "$want" <<<"$output"; then
    echo "FAIL: a tree of two faults should list '$want':"
    echo "$output"
    failures=$((failures + 1))
  fi
done

# The project's own tree keeps its layers.
run_check "$source_tree"
if [ "$status" -ne 0 ]; then
  echo "FAIL: the source tree breaks its layers:"
  echo "$output"
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "CheckLayers: all cases passed"
