#!/usr/bin/env bash
# Builds the web application and the native shell with its embedded copy of it: every target,
# or only the CMake targets named (scripts/run.sh names the client alone).
# Usage: bash scripts/build.sh [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${QIRO_BUILD_DIR:-build}

# A development build: the pages read the test service's address from the host.
VITE_QIRO_DEVELOPMENT_HOST=on npm run --silent -w web build -- --logLevel warn
cmake -S . -B "$build_dir" -G Ninja -DQIRO_DEVELOPMENT_BUILD=ON >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$build_dir" --target "$@"
else
  cmake --build "$build_dir"
fi
