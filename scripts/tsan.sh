#!/usr/bin/env bash
# Builds the test suite with ThreadSanitizer and runs the thread-heavy tests under it.
# Not part of CI: a second full build of the framework would double its time.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${KORVANE_TSAN_BUILD_DIR:-build-tsan}
jobs=${KORVANE_JOBS:-$(nproc)}

bash scripts/setup.sh
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_TSAN=ON
cmake --build "$build_dir" --parallel "$jobs" --target korvane_tests

# Newer kernels randomise mappings more widely than the sanitizer runtime accepts.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
setarch "$(uname -m)" -R xvfb-run -a "$build_dir/tests/korvane_tests" \
    --gtest_filter='*Threaded*:ProcessorLifetime*:ProductState*:SavedState*:TestToneRun*:LoginUtilities*:MarketingConsent*:HostileNetwork*:UserDataProtection*'
