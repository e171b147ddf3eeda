#!/usr/bin/env bash
# Puts node_modules in the state that the lock file and the kept patches of packages describe;
# quick when its stamp says it is. An installed tree is kept whole, per key, in a folder every
# checkout of the user shares, so another checkout of the same lock file (a fresh clone) copies it
# instead of installing. A copy is the checkout's own (never linked: a later write into
# node_modules must not reach the kept tree); trees and copies appear by rename, whole. Without a
# kept tree, or when a copy differs from the tree it came from, npm ci installs.
set -euo pipefail
cd "$(dirname "$0")/.."

cache=${QIRO_NODE_MODULES_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/qiro-desk/node-modules}
kept_trees=3
stamp=node_modules/.qiro-install-key

# What the installed tree follows from: the lock file and the package files (npm ci refuses a
# lock that disagrees with them), the patches applied by npm ci's postinstall, Node and npm.
key=$({ cat package-lock.json package.json web/package.json testing/package.json patches/*.patch
        node --version; npm --version; uname -m; } | sha256sum | cut -d' ' -f1)
[ "$(cat "$stamp" 2>/dev/null || true)" = "$key" ] && exit 0

kept=$cache/$key
partial=node_modules.$$.partial
old=node_modules.$$.old
trap 'rm -rf "$partial" "$old"' EXIT

# Every entry of a tree with its kind, and a file's size or a link's target: a copy that lost or
# cut a file lists differently.
listing() {
  (cd "$1" && find . \( -type f -printf '%P f %s\n' \) -o \( -type l -printf '%P l %l\n' \) -o -printf '%P %y\n' | LC_ALL=C sort)
}

put_in_place() {
  if [ -e node_modules ]; then mv -T node_modules "$old" || return 1; fi
  mv -T "$1" node_modules || return 1
  rm -rf "$old"
}

# A kept tree leaves by rename, so a copy being made from it fails whole.
discard() {
  local removed
  removed="$cache/.$(basename "$1").$$.removed"
  mv -T "$1" "$removed" 2>/dev/null && rm -rf "$removed"
}

restore_kept_tree() {
  [ -f "$kept/listing" ] || return 1
  touch "$kept"
  if cp -a "$kept/node_modules" "$partial" 2>/dev/null && cmp -s <(listing "$partial") "$kept/listing"; then
    put_in_place "$partial" && return 0
  else
    # Damaged or removed meanwhile: the install below keeps a whole tree in its place.
    discard "$kept" || true
    return 1
  fi
}

keep_tree() {
  local staging="$cache/.$key.$$.partial"
  mkdir -p "$cache"
  rm -rf "$staging"
  mkdir "$staging"
  if cp -a node_modules "$staging/node_modules" && listing "$staging/node_modules" > "$staging/listing" \
    && mv -T "$staging" "$kept" 2>/dev/null; then
    :
  else
    rm -rf "$staging"
  fi
  # The most recently used trees stay. Staging folders of a stopped install go after a day.
  ls -1dt "$cache"/*/ 2>/dev/null | tail -n +$((kept_trees + 1)) | while read -r unused; do discard "${unused%/}" || true; done
  find "$cache" -mindepth 1 -maxdepth 1 -name '.*' -mmin +1440 -exec rm -rf {} + 2>/dev/null || true
}

if restore_kept_tree; then
  echo "setup: node_modules copied from $kept"
  exit 0
fi
rm -rf "$partial"
echo "setup: npm ci"
npm ci --no-audit --no-fund --loglevel=error
echo "$key" > "$stamp"
keep_tree
