#!/usr/bin/env bash
# Runs a command inside a throwaway desktop session: a virtual display, a session bus and an
# unlocked keyring, with a fresh HOME and runtime folder. The command's exit code passes through.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARG...]" >&2; exit 2; }

session_root=$(mktemp -d)
trap 'rm -rf "$session_root"' EXIT
export NO_AT_BRIDGE=1 HOME="$session_root/home" XDG_RUNTIME_DIR="$session_root/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY

xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- bash -c '
  eval "$(printf ci-pass | gnome-keyring-daemon --unlock --components=secrets --daemonize)" >/dev/null
  export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK
  exec "$@"' desktop-session "$@"
