#!/usr/bin/env bash
# Prints, over several rounds (default 5), the time from process start until the first real page
# is on the screen and the footprint of the whole process tree with both windows idle (with the
# engine's first paint and PSS beside them), for the desktop client and for the same built pages
# in Debian chromium's app mode, and the desktop's ratios. A figure to read, not a test: nothing
# is asserted. Without a display it makes a virtual one. Run as root (page frame numbers).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
bash scripts/setup.sh >/dev/null
bash scripts/build.sh >/dev/null
build_dir=${QIRO_BUILD_DIR:-build}
export QIRO_BENCH_EXECUTABLE="$PWD/$build_dir/testing/desktop/qirodesk_bench"
bench=(node_modules/.bin/tsx testing/desktop/bench-startup.ts "$runs")
if [ -z "${DISPLAY:-}" ]; then
  exec bash scripts/with-desktop-session.sh "${bench[@]}"
fi
exec "${bench[@]}"
