#!/usr/bin/env bash
# Builds the client, starts the local test service on 127.0.0.1 and opens the desktop client
# beside it. The build is a development build: the client trusts the certificate the test
# service makes at start, for 127.0.0.1 only, and asks the service's https address for
# organisations. However the client ends (closed, Ctrl+C, a failure), the service goes with it.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${QIRO_BUILD_DIR:-build}
port=${QIRO_TEST_SERVICE_PORT:-5180}
https_port=${QIRO_TEST_SERVICE_HTTPS_PORT:-$((port + 1))}

answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
# A service already there would be an old one the client must not be started against.
for taken in "$port" "$https_port"; do
  if answers "$taken"; then
    echo "run: port $taken on 127.0.0.1 is already taken (another test service still running?);" >&2
    echo "     stop it, or choose other ports with QIRO_TEST_SERVICE_PORT=<port>" >&2
    exit 1
  fi
done

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display to open the client on; on a machine without one, give it a virtual one:" >&2
  echo "     bash scripts/with-desktop-session.sh bash scripts/run.sh" >&2
  exit 2
fi

bash scripts/setup.sh
# Running needs the client alone, not the test programs.
bash scripts/build.sh qirodesk

state=$(mktemp -d)
service=""
follower=""
cleanup() {
  [ -n "$follower" ] && kill "$follower" 2>/dev/null
  # The service runs in a process group of its own: npm, tsx and node all go.
  if [ -n "$service" ]; then
    kill -TERM -- "-$service" 2>/dev/null || true
    wait "$service" 2>/dev/null || true
  fi
  rm -rf "$state"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The service writes its certificate here at start; the client reads it from the same place.
export QIRO_DEV_CERTIFICATE="$state/test-service-certificate.pem"
QIRO_TEST_SERVICE_PORT=$port QIRO_TEST_SERVICE_HTTPS_PORT=$https_port \
  setsid npm run --silent -w testing service > "$state/service.log" 2>&1 &
service=$!

for _ in $(seq 150); do
  answers "$https_port" && break
  kill -0 "$service" 2>/dev/null || { cat "$state/service.log" >&2; echo "run: the test service did not start" >&2; exit 1; }
  sleep 0.1
done
answers "$https_port" || { cat "$state/service.log" >&2; echo "run: the test service does not answer on port $https_port" >&2; exit 1; }
if [ ! -s "$QIRO_DEV_CERTIFICATE" ]; then
  cat "$state/service.log" >&2
  echo "run: the test service wrote no certificate, so the client could not reach it" >&2
  exit 1
fi
# The demo sign-in, and later what the service "sends" (one-time codes).
tail -n +1 -f "$state/service.log" &
follower=$!

export QIRO_DEV_DISCOVERY_ORIGIN="https://127.0.0.1:$https_port"
"$build_dir/src/app/qirodesk"
