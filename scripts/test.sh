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

# The web application's unit tests need no build: they run beside it, their output kept until
# the build is done.
step "web build, asset table and native build, beside the web application's unit tests"
unit_log=$(mktemp)
npm run --silent -w web test > "$unit_log" 2>&1 &
units=$!
if ! bash scripts/build.sh; then
  kill "$units" 2>/dev/null || true
  exit 1
fi
if ! wait "$units"; then
  cat "$unit_log"
  echo "test: the web application's unit tests failed" >&2
  exit 1
fi
grep -E 'Test Files|Tests ' "$unit_log" || true
rm -f "$unit_log"

step native tests
bash scripts/with-desktop-session.sh ctest --test-dir "$QIRO_BUILD_DIR" --output-on-failure -j "$(nproc)"

step "test service, browser and desktop end-to-end tests"
# Service and browser files run side by side; the desktop files, which drive the real client
# under the session's virtual display, one at a time beside them (testing/vitest.config.ts).
bash scripts/with-desktop-session.sh npm run --silent -w testing test
end_step
printf '\n== all tests passed\n'
