#!/usr/bin/env bash
# Configures and builds the plug-in, the host tool, the tests and the benchmarks (Release).
#   tools/build.sh [build-folder] [extra cmake arguments...]
# LUMORA_TARGETS, when set, limits the build to those targets; CMAKE_BUILD_PARALLEL_LEVEL, the jobs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift || true

export CCACHE_BASEDIR="$root"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release "$@"
targets=()
for t in ${LUMORA_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${targets[@]}"
