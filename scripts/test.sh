#!/usr/bin/env bash
# Runs every test, stopping at the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
export QIRO_BUILD_DIR=${QIRO_BUILD_DIR:-build}
started=$SECONDS
step() { printf '\n== %s (%ds)\n' "$*" $((SECONDS - started)); }

step setup
bash scripts/setup.sh

step type-check
npm run --silent -w web typecheck
npm run --silent -w testing typecheck

step unit tests of the web application
npm run --silent -w web test

step "web build, asset table and native build"
bash scripts/build.sh

step native tests
bash scripts/with-desktop-session.sh ctest --test-dir "$QIRO_BUILD_DIR" --output-on-failure -j "$(nproc)"

step "test service, browser and desktop end-to-end tests"
# The desktop tests drive the real client under the session's virtual display.
bash scripts/with-desktop-session.sh npm run --silent -w testing test

step "all tests passed"
