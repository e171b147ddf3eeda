#!/usr/bin/env bash
# Builds the client. The desktop shell that would start it is not part of the build yet, so
# this only builds and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
echo "run: built the web application and the embedded asset table; the desktop shell is not built yet, so there is nothing to start." >&2
