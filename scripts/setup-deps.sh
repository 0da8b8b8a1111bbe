#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/debian-packages.txt that are
# not installed yet, and the browser tests' driver from npm (tests/browser).
# Nothing happens when everything is there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
missing=()
while read -r pkg; do
  pkg=${pkg%%#*}
  pkg=$(echo "$pkg" | xargs)
  [ -n "$pkg" ] || continue
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing+=("$pkg") ;;
  esac
done < "$here/debian-packages.txt"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q "${missing[@]}"
fi

# playwright-core drives Debian's Chromium in the browser tests; it brings
# no browser of its own.
browser="$here/../tests/browser"
if [ -f "$browser/package.json" ] && [ ! -d "$browser/node_modules/playwright-core" ]; then
  echo "Installing the browser tests' driver"
  (cd "$browser" && npm install --no-audit --no-fund --no-package-lock --silent)
fi
