#!/usr/bin/env bash
# Starts the built program from its folder, as `make run` does:
#   scripts/run.sh DIR [PORT]
# With a port, DIR/Settings.dat gets it first (scripts/set-port.sh), but only
# while the program is not running.  A running copy holds the single-launch
# lock (src/platform/singlelaunch.cpp: "<name>.lock" in $XDG_RUNTIME_DIR, else
# "/tmp/<name> <uid>.lock", with its address on the first line); the port is
# written while this script holds that lock itself, so no copy can start
# in between.  A copy found running keeps its port: the officials' addresses
# stay as they are, and the start only opens the browser at that copy.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
port=${2:-}
name="Lorvane Track & Field Single Launch"
if [ -n "${XDG_RUNTIME_DIR:-}" ]; then
  lock="$XDG_RUNTIME_DIR/$name.lock"
else
  lock="/tmp/$name $(id -u).lock"
fi
if [ -n "$port" ]; then
  if [ -d "$(dirname "$lock")" ]; then
    held=75
    status=0
    flock -n -E "$held" "$lock" bash "$here/set-port.sh" "$dir/Settings.dat" "$port" || status=$?
    if [ "$status" -eq "$held" ]; then
      running=$(head -n 1 "$lock" 2>/dev/null || true)
      echo "Lorvane Track & Field is already running${running:+ at $running}: its port was left as it is."
      echo "To move it to port $port, stop it first (close its window, or Ctrl+C where it runs), then run" \
        "make run PORT=$port again."
    elif [ "$status" -ne 0 ]; then
      exit "$status"
    fi
  else
    bash "$here/set-port.sh" "$dir/Settings.dat" "$port"
  fi
fi
cd "$dir"
exec ./lorvane
