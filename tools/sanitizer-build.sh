#!/usr/bin/env bash
# Configures and builds the sanitizer build that CI's sanitizer, PhysX and fuzz steps share: clang
# with AddressSanitizer, UBSan and libFuzzer's coverage instrumentation, unoptimised, with line
# tables only (reports still name files and lines). Builds made with the same options share their
# objects through ccache, so a second folder (the PhysX configuration) compiles only what differs.
# The benchmarks are configured (not built by default) so that CI can check that they compile.
# No precompiled headers here: a precompiled header holds its build folder's paths, so every object
# using it would differ between folders, and a build without them shows a source that forgets an
# include.
#   tools/sanitizer-build.sh DIR [CMAKE_OPTION ...] [-- TARGET ...]   (no target: everything)
#   JOBS  build jobs (default: all cores)
set -euo pipefail
cd "$(dirname "$0")/.."

dir=$1
shift
options=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  options+=("$1")
  shift
done
[ $# -gt 0 ] && shift
targets=("$@")

flags="-O0 -gline-tables-only"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_CXX_FLAGS_DEBUG="$flags" -DCMAKE_C_FLAGS_DEBUG="$flags" \
      -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON \
      -DKOLVEX_SANITIZE=ON -DKOLVEX_FUZZ=ON -DKOLVEX_BENCH=ON "${options[@]}" >/dev/null
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$dir" -j "${JOBS:-$(nproc)}" --target "${targets[@]}"
else
  cmake --build "$dir" -j "${JOBS:-$(nproc)}"
fi
