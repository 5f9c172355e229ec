#!/usr/bin/env bash
# Sets up, builds and starts the stand-alone program.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${KORVANE_BUILD_DIR:-build}

bash scripts/setup.sh
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKORVANE_BUILD_TESTS=OFF -DKORVANE_BUILD_BENCHMARKS=OFF
cmake --build "$build_dir" --parallel "$(nproc)" --target KorvaneLimiter_Standalone KorvaneLimiter_VST3

exec "$build_dir/KorvaneLimiter_artefacts/Release/Standalone/Korvane Limiter" "$@"
