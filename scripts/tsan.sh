#!/usr/bin/env bash
# ThreadSanitizer over the tests that cross the space store's thread: the storage and model
# tests (the interleaving test among them) and the git and sidebar window tests, which list
# files on the window's thread while the store's jobs run. tsan.sh [dir]; its own tree
# (build-tsan by default), built only as far as those tests need. Any report ends its test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$root/build-tsan}"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 \
    -DKT_SANITIZE=thread -DKT_LINE_TABLES=ON >/dev/null
cmake --build "$dir" ${KT_JOBS:+-j "$KT_JOBS"} --target trevixkit_storage_tests kelvortrevix_model_tests \
    kelvortrevix_ui_git_gui_tests kelvortrevix_ui_sidebar_gui_tests kelvortrevix-askpass
symbolizer="$(command -v llvm-symbolizer-19 || command -v llvm-symbolizer || true)"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/scripts/tsan.supp${symbolizer:+ external_symbolizer_path=$symbolizer} ${TSAN_OPTIONS:-}"
# Each program runs its tests in one process: an instrumented start is slow, and a report halts
# the program with its test named above it.
status=0
run() {
    echo "== $1"
    (cd "$dir" && "$root/scripts/with-test-session.sh" "$@") || status=1
}
run tests/TrevixKit/storage/trevixkit_storage_tests
run tests/KelvorTrevix/model/kelvortrevix_model_tests
QT_QPA_PLATFORM=offscreen run tests/KelvorTrevix/ui/git/kelvortrevix_ui_git_gui_tests
# Qt starts programs with a raw clone(), which ThreadSanitizer's runtime can't follow (it stops on
# a failed check): the one test that runs curl through QProcess is left to the other runs.
QT_QPA_PLATFORM=offscreen run tests/KelvorTrevix/ui/sidebar/kelvortrevix_ui_sidebar_gui_tests \
    --gtest_filter=-SidebarOutline.copiedCurlCommandReachesTheServerWithTheResolvedSecret
exit $status
