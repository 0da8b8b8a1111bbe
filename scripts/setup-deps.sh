#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/debian-packages.txt that are
# not installed yet, and the browser tests' driver from npm (tests/browser).
# Nothing happens when everything is there.  With --run, only what building
# and running the program needs: lines marked "# tests" and the browser
# driver are left out.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
run_only=0
[ "${1:-}" = "--run" ] && run_only=1
missing=()
while read -r pkg; do
  if [ "$run_only" = 1 ]; then
    case "$pkg" in *"#"*tests*) continue ;; esac
  fi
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
# no browser of its own.  Its exact version stands in tests/browser's
# package.json and package-lock.json; `npm ci` installs just that, again
# whenever the installed copy is missing or differs from the lock.
browser="$here/../tests/browser"
if [ "$run_only" = 0 ] && [ -f "$browser/package-lock.json" ]; then
  want=$(sed -n '/"node_modules\/playwright-core"/,/}/s/.*"version": "\([^"]*\)".*/\1/p' "$browser/package-lock.json")
  have=$(sed -n 's/.*"version": "\([^"]*\)".*/\1/p' "$browser/node_modules/playwright-core/package.json" 2>/dev/null | head -1 || true)
  if [ "$want" != "$have" ]; then
    echo "Installing the browser tests' driver (playwright-core $want)"
    npm ci --prefix "$browser" --no-audit --no-fund --silent
  fi
fi
