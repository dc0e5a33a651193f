#!/usr/bin/env bash
# Runs scripts/check-layers on small throw-away trees that use the real
# cmake/layers.txt. Each case writes a few files, runs the check from an
# unrelated folder and compares the exit status and a line it must print.
set -u
repo="$(cd "$(dirname "$0")/../.." && pwd)"
check="$repo/scripts/check-layers"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
passed=0 failed=0

# check_case NAME STATUS TEXT FILE=BODY...
# BODY goes through printf %b, so "\n" separates lines. Headers that are only
# included need not exist. A FILE of @git makes the tree a git checkout
# (nothing committed, so every file is untracked).
check_case() {
  local name=$1 want_status=$2 want_text=$3 tree entry file git=0 out status
  shift 3
  tree="$(mktemp -d "$tmp/tree.XXXXXX")"
  mkdir -p "$tree/cmake"
  cp "$repo/cmake/layers.txt" "$tree/cmake/"
  for entry in "$@"; do
    if [[ $entry == @git ]]; then git=1; continue; fi
    file=${entry%%=*}
    mkdir -p "$(dirname "$tree/$file")"
    printf '%b\n' "${entry#*=}" >"$tree/$file"
  done
  if ((git)); then git -C "$tree" init -q; fi
  out="$(cd "$tmp" && "$check" --root "$tree" 2>&1)"
  status=$?
  if [[ $status == "$want_status" && $out == *"$want_text"* ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAIL %s: exit %s (want %s), wanted text: %s\n%s\n' \
      "$name" "$status" "$want_status" "$want_text" "$out"
  fi
}

ok='no violations'
orphan='engine/tests/test_orphan.cpp: no test program compiles this test source'

# Includes across layers.
check_case 'downward and same-layer includes' 0 "$ok" \
  'engine/uA.cpp=#include "platform/uBase.h"\n#include "engine/uB.h"' \
  'params/older/qt/uS.cpp=#include "ui/uW.h"\n#include "params/older/uA.h"' \
  'com/qt/uS.h=#include "ui/uW.h"\n#include "com/uA.h"' \
  'params/com/uA.cpp=#include "com/automation/uAuto.h"\n#include "params/newer/uP.h"'
check_case 'includes outside any layer are ignored' 0 "$ok" \
  'platform/uA.cpp=#include <QWidget>\n#include "uLocal.h"\n#include "db/uSchema.h"\n#include "../ui/uW.h"' \
  'db/uTool.cpp=#include "controllers/uCtl.h"'
check_case 'upward include names file, line and layers' 1 \
  'engine/uA.cpp:2: includes "controllers/uCtl.h" (layer controllers) above its own layer engine' \
  'engine/uA.cpp=#include <vector>\n#  include "controllers/uCtl.h"'
check_case 'deeper folder wins: params vs its screens' 1 \
  'params/newer/uA.cpp:1: includes "params/newer/qt/uS.h" (layer params-screens) above its own layer params' \
  'params/newer/uA.cpp=#include "params/newer/qt/uS.h"'
check_case 'deeper folder wins: automation vs com' 1 \
  'com/automation/uA.cpp:1: includes "com/uMain.h" (layer com) above its own layer automation' \
  'com/automation/uA.cpp=#include "com/uMain.h"'
check_case 'test obeys the layer of its folder' 1 \
  'engine/x/tests/test_a.cpp:1: includes "controllers/uCtl.h" (layer controllers) above its own layer engine' \
  'engine/x/tests/test_a.cpp=#include "controllers/uCtl.h"' \
  'engine/x/CMakeLists.txt=mv_test(test_a SOURCES tests/test_a.cpp)'
check_case 'test may include the start-up header' 0 "$ok" \
  'engine/x/tests/test_a.cpp=#include "com/uMarvestaStartup.h"' \
  'engine/x/CMakeLists.txt=mv_test(test_a SOURCES tests/test_a.cpp)'
check_case 'non-test may not include the start-up header' 1 \
  'engine/uA.cpp:1: includes "com/uMarvestaStartup.h" (layer com) above its own layer engine' \
  'engine/uA.cpp=#include "com/uMarvestaStartup.h"'

# Which files are scanned.
check_case 'build folders are skipped' 0 "$ok" \
  'build-debug/engine/tests/test_a.cpp='
check_case 'git: build folders are skipped even if not ignored' 0 "$ok" @git \
  'build-x/engine/tests/test_a.cpp='
check_case 'git: ignored files are skipped' 0 "$ok" @git \
  '.gitignore=engine/gen/' 'engine/gen/uA.cpp=#include "ui/uW.h"'
check_case 'git: untracked files are checked' 1 'engine/uA.cpp:1: includes "ui/uW.h"' @git \
  'engine/uA.cpp=#include "ui/uW.h"'

# Test sources must be compiled by some test program.
check_case 'orphan test source' 1 "$orphan" \
  'engine/tests/test_orphan.cpp=' 'engine/CMakeLists.txt=mv_test(t SOURCES tests/test_other.cpp)'
check_case 'only a longer name is listed' 1 "$orphan" \
  'engine/tests/test_orphan.cpp=' 'engine/CMakeLists.txt=mv_test(t SOURCES tests/test_orphan.cpp.in x/tests/test_orphan.cpp)'
check_case 'listed only in a comment' 1 "$orphan" \
  'engine/tests/test_orphan.cpp=' 'engine/CMakeLists.txt=# mv_test(t SOURCES tests/test_orphan.cpp)'
check_case 'listed by an unrelated folder' 1 "$orphan" \
  'engine/tests/test_orphan.cpp=' 'ui/CMakeLists.txt=mv_test(t SOURCES tests/test_orphan.cpp)'
check_case 'listed next to it; helpers need no listing' 0 "$ok" \
  'engine/tests/test_orphan.cpp=' 'engine/tests/uHelper.cpp=' 'engine/tests/test_data.h=' \
  'engine/CMakeLists.txt=mv_test(t SOURCES tests/test_other.cpp\n  "tests/test_orphan.cpp")'
check_case 'listed from an ancestor folder' 0 "$ok" \
  'engine/tests/test_orphan.cpp=' 'CMakeLists.txt=mv_test(t SOURCES engine/tests/test_orphan.cpp)'
check_case 'listed with the current source dir' 0 "$ok" \
  'engine/tests/test_orphan.cpp=' 'engine/CMakeLists.txt=mv_test(t SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_orphan.cpp)'
check_case 'listed from elsewhere with the project dir' 0 "$ok" \
  'engine/tests/test_orphan.cpp=' 'ui/CMakeLists.txt=mv_test(t SOURCES ${PROJECT_SOURCE_DIR}/engine/tests/test_orphan.cpp)'
check_case 'listed by a .cmake file next to it' 0 "$ok" \
  'engine/tests/test_orphan.cpp=' 'engine/CMakeLists.txt=include(tests.cmake)' \
  'engine/tests.cmake=mv_test(t SOURCES tests/test_orphan.cpp)'

# A broken rules file is an error of its own, not a clean pass.
check_case 'malformed rules line' 2 'layers.txt:1: expected "layer: folder..."' \
  'cmake/layers.txt=engine engine'

echo "$passed passed, $failed failed"
((failed == 0))
