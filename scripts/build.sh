#!/usr/bin/env bash
# Builds the web application and the native shell with its embedded copy of it: every target,
# or only the CMake targets named (scripts/run.sh names the client alone).
# Usage: bash scripts/build.sh [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${QIRO_BUILD_DIR:-build}

# A development build: the pages read the test service's address from the host.
export VITE_QIRO_DEVELOPMENT_HOST=on
# The web build runs only when its inputs changed since the last one that finished: the web
# sources and build settings, the lock file (the packages' code and files) and the VITE_ settings.
web_inputs() {
  find web -path web/dist -prune -o -path web/node_modules -prune -o -type f -print0 | sort -z | xargs -0 sha256sum
  sha256sum package.json package-lock.json
  env | grep '^VITE_' | sort
}
web_stamp=web/dist/.build-inputs.sha256
want=$(web_inputs | sha256sum | cut -d' ' -f1)
if [ ! -f web/dist/index.html ] || [ "$(cat "$web_stamp" 2>/dev/null || true)" != "$want" ]; then
  npm run --silent -w web build -- --logLevel warn
  echo "$want" > "$web_stamp"
fi
# Compiles go through ccache, keyed by paths below the checkout, so that another checkout of the
# same sources (a fresh clone) reuses the objects; their debug information may then name the
# folder of the checkout that compiled them first. Read when the build folder is first configured.
if command -v ccache >/dev/null && [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ]; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
fi
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
# The embedded pages' compressed streams, kept by content for every checkout of this user (their
# compression is most of a fresh build's time).
export QIRO_ASSET_CACHE=${QIRO_ASSET_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/qiro-desk/asset-streams}
cmake -S . -B "$build_dir" -G Ninja -DQIRO_DEVELOPMENT_BUILD=ON >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$build_dir" --target "$@"
else
  cmake --build "$build_dir"
fi
