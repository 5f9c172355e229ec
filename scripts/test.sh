#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite under a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${KORVANE_TEST_BUILD_DIR:-build-tests}
jobs=${KORVANE_JOBS:-$(nproc)}

bash scripts/setup.sh

export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1

start=$(date +%s)
cmake -S . -B "$build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=OFF \
    -DKORVANE_BUILD_TESTS=ON \
    -DKORVANE_BUILD_BENCHMARKS=ON
cmake --build "$build_dir" --parallel "$jobs"
built=$(date +%s)

set +e
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" \
          --label-exclude "tsan" --timeout 600
status=$?
set -e
done_at=$(date +%s)

echo "build time: $((built - start)) s, test time: $((done_at - built)) s"
exit $status
