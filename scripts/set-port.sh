#!/usr/bin/env bash
# Writes the port into the settings file: scripts/set-port.sh FILE PORT.
# Replaces the file's Port line, or adds one (the program fills in the other
# settings with their defaults when it starts).
set -euo pipefail
file=$1
port=$2
case "$port" in
  ''|*[!0-9]*) echo "PORT must be a number from 1 to 65535, not '$port'" >&2; exit 1 ;;
esac
if [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "PORT must be a number from 1 to 65535, not '$port'" >&2
  exit 1
fi
if [ -f "$file" ] && grep -qi '^[[:space:]]*Port[[:space:]]*=' "$file"; then
  sed -i "s/^[[:space:]]*[Pp][Oo][Rr][Tt][[:space:]]*=.*/Port = $port/" "$file"
else
  mkdir -p "$(dirname "$file")"
  echo "Port = $port" >> "$file"
fi
echo "Port $port written into $file"
