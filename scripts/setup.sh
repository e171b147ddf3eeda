#!/usr/bin/env bash
# Installs what building, running and testing need. Quick when everything is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

apt_packages=(
  build-essential ccache cmake ninja-build pkg-config libgtest-dev libgmock-dev
  libwebkit2gtk-4.1-dev libgtk-3-dev libgl1-mesa-dri libayatana-appindicator3-dev libsecret-1-dev
  libnotify-dev libcurl4-openssl-dev nlohmann-json3-dev libsodium-dev libpng-dev libbrotli-dev libasio-dev
  zlib1g-dev openssl libx11-dev libxext-dev
  xvfb xauth dbus dbus-x11 gnome-keyring dunst imagemagick xdotool x11-utils openbox minisign python3-gi
  chromium webkit2gtk-driver
)

# One query for every package: a start of the client runs this check each time.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${apt_packages[@]}" 2>/dev/null | awk '$4 == "installed" { print $1 }' || true)
missing=()
for package in "${apt_packages[@]}"; do
  grep -qxF "$package" <<< "$installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if ! command -v node >/dev/null || ! node -e 'const [a,b]=process.versions.node.split(".").map(Number); process.exit(a>20||(a===20&&b>=19)?0:1)'; then
  echo "setup: Node.js 20.19 or newer is needed" >&2
  exit 1
fi

bash scripts/install-node-modules.sh
