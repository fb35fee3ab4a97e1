#!/usr/bin/env bash
# Configures and builds Tecoro. Usage: scripts/build.sh [debug|release|asan] (default: release).
# The build folder is build/<kind>; extra arguments go to CMake's configure step.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kind="${1:-release}"
shift || true
case "$kind" in
    debug) opts=(-DCMAKE_BUILD_TYPE=Debug) ;;
    release) opts=(-DCMAKE_BUILD_TYPE=Release) ;;
    asan) opts=(-DCMAKE_BUILD_TYPE=Debug -DTECORO_SANITIZE=ON -DTECORO_BUILD_BENCH=OFF) ;;
    *) echo "build.sh: unknown kind '$kind' (debug, release, asan)" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$root/build/$kind" -G Ninja "${opts[@]}" "$@"
cmake --build "$root/build/$kind" -j "$(nproc)"
