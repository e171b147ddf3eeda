#!/usr/bin/env bash
# Builds the web application and the native shell with its embedded copy of it.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${QIRO_BUILD_DIR:-build}

npm run --silent -w web build -- --logLevel warn
cmake -S . -B "$build_dir" -G Ninja -DQIRO_DEVELOPMENT_BUILD=ON >/dev/null
cmake --build "$build_dir" --target qiro_asset_table_sources
cmake --build "$build_dir"
