#!/usr/bin/env bash
# The end-to-end files as two runs side by side: the service and browser files in parallel
# workers, the desktop files one at a time, since they share the session's display, bus and
# keyring. One run would hold a one-worker project's files back until every other file is done.
set -uo pipefail
cd "$(dirname "$0")/.."
desktop_log=$(mktemp)
trap 'rm -f "$desktop_log"' EXIT
npm run --silent -w testing test -- --project desktop >"$desktop_log" 2>&1 &
desktop=$!
npm run --silent -w testing test -- --project service-and-browser
browser_code=$?
wait "$desktop"
desktop_code=$?
printf '\n== desktop files\n'
cat "$desktop_log"
[ "$browser_code" = 0 ] && [ "$desktop_code" = 0 ]
