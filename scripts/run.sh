#!/usr/bin/env bash
# Builds the client, starts the local test service on 127.0.0.1 and opens the desktop client
# beside it. The build is a development build: the client trusts the certificate the test
# service makes at start, for 127.0.0.1 only. Ctrl+C ends both.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
build_dir=${QIRO_BUILD_DIR:-build}
port=${QIRO_TEST_SERVICE_PORT:-5180}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display to open the client on; on a machine without one, give it a virtual one:" >&2
  echo "     bash scripts/with-desktop-session.sh bash scripts/run.sh" >&2
  exit 2
fi

state=$(mktemp -d)
service=""
cleanup() {
  [ -n "$service" ] && kill "$service" 2>/dev/null && wait "$service" 2>/dev/null
  rm -rf "$state"
}
trap cleanup EXIT

# The service writes its certificate here at start; the client reads it from the same place.
export QIRO_DEV_CERTIFICATE="$state/test-service-certificate.pem"
npm run --silent -w testing service > "$state/service.log" 2>&1 &
service=$!

answers() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
for _ in $(seq 150); do
  answers && break
  kill -0 "$service" 2>/dev/null || { cat "$state/service.log" >&2; echo "run: the test service did not start" >&2; exit 1; }
  sleep 0.1
done
answers || { cat "$state/service.log" >&2; echo "run: the test service does not answer on port $port" >&2; exit 1; }
for _ in $(seq 30); do
  [ -s "$QIRO_DEV_CERTIFICATE" ] && break
  sleep 0.1
done
if [ ! -s "$QIRO_DEV_CERTIFICATE" ]; then
  echo "run: the test service wrote no certificate, so the client trusts none (its https addresses will fail)" >&2
  unset QIRO_DEV_CERTIFICATE
fi
cat "$state/service.log"

"$build_dir/src/app/qirodesk"
