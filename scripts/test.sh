#!/usr/bin/env bash
# Runs every test, stopping at the first failure, and prints how long each step took.
set -euo pipefail
cd "$(dirname "$0")/.."
export QIRO_BUILD_DIR=${QIRO_BUILD_DIR:-build}
started=$SECONDS
step_name=""
step_started=$SECONDS
timings=()
end_step() {
  [ -n "$step_name" ] && timings+=("$(printf '%6ds  %s' $((SECONDS - step_started)) "$step_name")")
  step_name=""
}
step() {
  end_step
  step_name=$*
  step_started=$SECONDS
  printf '\n== %s (at %ds)\n' "$step_name" $((SECONDS - started))
}
summary() {
  local code=$?
  end_step
  printf '\n== step times (load average %s)\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
  printf '%s\n' "${timings[@]}"
  printf '%6ds  total%s\n' $((SECONDS - started)) "$([ "$code" = 0 ] || echo ", failed")"
}
trap summary EXIT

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
# Service and browser files run side by side in this session's fresh home; the desktop files,
# which drive the real client each in a desktop session of its own, a few at a time after them
# (testing/vitest.config.ts).
bash scripts/with-desktop-session.sh npm run --silent -w testing test
end_step
printf '\n== all tests passed\n'
