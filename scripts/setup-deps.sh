#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/debian-packages.txt that are
# not installed yet, and the browser tests' driver from npm (tests/browser).
# Nothing happens when everything is there.  With --run, only what building
# and running the program needs: the packages whose reason begins with
# "tests:" and the browser driver are left out.
#
# It says what it installs and why.  Installing needs root: run as another
# user, it names the command to run with sudo and ends.  When another
# program holds the package manager (an automatic update, as a rule), it
# says so and waits for it, up to five minutes.
#
# For its tests, the environment can name other things to work with:
#   LORVANE_SETUP_PACKAGES   the package list instead of debian-packages.txt
#   LORVANE_SETUP_LOCKS      the package manager's lock files (blank-separated)
#   LORVANE_SETUP_LOCK_WAIT  how long to wait for them, in seconds
#   LORVANE_SETUP_INSTALLER  a command run as apt-get would be (as it is,
#                            with no need for root)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
run_only=0
[ "${1:-}" = "--run" ] && run_only=1
packages=${LORVANE_SETUP_PACKAGES:-$here/debian-packages.txt}
locks=${LORVANE_SETUP_LOCKS:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock}
lock_wait=${LORVANE_SETUP_LOCK_WAIT:-300}
installer=${LORVANE_SETUP_INSTALLER:-apt-get}

# The text without its leading and trailing blanks.
trim() {
  local s=$1
  s=${s#"${s%%[![:space:]]*}"}
  printf '%s' "${s%"${s##*[![:space:]]}"}"
}

missing=()
reasons=()
while read -r line; do
  pkg=$(trim "${line%%#*}")
  [ -n "$pkg" ] || continue
  reason=""
  case "$line" in *"#"*) reason=$(trim "${line#*#}") ;; esac
  if [ "$run_only" = 1 ]; then
    case "$reason" in tests:*) continue ;; esac
  fi
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing+=("$pkg"); reasons+=("$reason") ;;
  esac
done < "$packages"

# The program that holds a lock on the file, as "NAME (process PID)", or
# nothing.  The package manager locks its files with fcntl; /proc/locks
# lists every lock by device and inode, for any user to read.
lock_holder() {
  local file=$1 dev ino id n f1 f2 f3 f4 f5 f6 rest pid lock
  [ -e "$file" ] || return 0
  read -r dev ino < <(stat -L -c '%d %i' "$file") || return 0
  id=$(printf '%02x:%02x:%s' $(( (dev >> 8) & 0xfff )) $(( (dev & 0xff) | ((dev >> 12) & 0xfff00) )) "$ino")
  # "1: POSIX ADVISORY WRITE PID MAJOR:MINOR:INODE START END"; a lock that
  # waits for another has "->" before its kind.
  while read -r n f1 f2 f3 f4 f5 f6 rest; do
    if [ "$f1" = "->" ]; then pid=$f5; lock=$f6; else pid=$f4; lock=$f5; fi
    [ "$lock" = "$id" ] || continue
    if [ "$pid" -gt 0 ] 2>/dev/null && [ -r "/proc/$pid/comm" ]; then
      echo "$(cat "/proc/$pid/comm") (process $pid)"
    else
      echo "another program"
    fi
    return 0
  done <<< "$proc_locks"
}

# The first of the package manager's lock files that a program holds, in
# $file, and who holds it, in $holder (empty when none is held).  The lock
# table is made anew on every read of /proc/locks, and a table read while
# other programs take and drop locks can miss a line: it is read whole at
# once, and a lock counts as free only when a second reading a moment later
# finds it free too.
find_holder() {
  local reading
  for reading in 1 2; do
    [ "$reading" = 1 ] || sleep 0.2
    proc_locks=$(cat /proc/locks)
    for file in $locks; do
      holder=$(lock_holder "$file")
      [ -z "$holder" ] || return 0
    done
  done
}

# Waits until no program holds any of the package manager's locks, saying
# so once; ends the script when that takes longer than the wait allows.
wait_for_package_manager() {
  local start=$SECONDS said=0 file holder proc_locks
  while :; do
    find_holder
    if [ -z "$holder" ]; then
      [ "$said" = 0 ] || echo "The package manager is free: going on."
      return 0
    fi
    if [ "$said" = 0 ]; then
      echo "Waiting for the package manager: $holder holds $file (an automatic update, as a rule)."
      if [ "$lock_wait" -ge 120 ]; then
        echo "Waiting up to $(( lock_wait / 60 )) minutes; Ctrl-C stops."
      else
        echo "Waiting up to $lock_wait seconds; Ctrl-C stops."
      fi
      said=1
    fi
    if [ $(( SECONDS - start )) -ge "$lock_wait" ]; then
      echo "The package manager is still busy ($holder holds $file)." >&2
      echo "Let it finish, then run the same make command again." >&2
      exit 1
    fi
    sleep 1
  done
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "Lorvane needs these Debian packages, not installed yet:"
  for i in "${!missing[@]}"; do
    printf '  %-20s %s\n' "${missing[$i]}" "${reasons[$i]}"
  done
  if [ -z "${LORVANE_SETUP_INSTALLER:-}" ] && [ "$(id -u)" -ne 0 ]; then
    echo "Installing them needs root. Run this, then the same make command again:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  wait_for_package_manager
  export DEBIAN_FRONTEND=noninteractive
  # The package manager may be taken again between the wait and the start:
  # apt-get then waits for it too.
  $installer -o "DPkg::Lock::Timeout=$lock_wait" update -q
  wait_for_package_manager
  $installer -o "DPkg::Lock::Timeout=$lock_wait" install -y -q "${missing[@]}"
fi

# playwright-core drives Debian's Chromium in the browser tests; it brings
# no browser of its own.  Its exact version stands in tests/browser's
# package.json and package-lock.json; `npm ci` installs just that, again
# whenever the installed copy is missing or differs from the lock.  When
# npm fails (no way to its registry, a proxy's certificate), its own
# message is shown, then what to do.
browser="$here/../tests/browser"
if [ "$run_only" = 0 ] && [ -f "$browser/package-lock.json" ]; then
  want=$(sed -n '/"node_modules\/playwright-core"/,/}/s/.*"version": "\([^"]*\)".*/\1/p' "$browser/package-lock.json")
  have=$(sed -n 's/.*"version": "\([^"]*\)".*/\1/p' "$browser/node_modules/playwright-core/package.json" 2>/dev/null | head -1 || true)
  if [ "$want" != "$have" ]; then
    if ! command -v npm >/dev/null; then
      {
        echo "The browser tests' driver (playwright-core $want) comes from npm, which is not installed."
        echo "Install it, then run the same make command again:"
        echo "  sudo apt-get install -y npm"
      } >&2
      exit 1
    fi
    echo "Installing the browser tests' driver (playwright-core $want) from npm"
    # npm says only what went wrong (on its standard error), then we say
    # what to do about it.
    if ! npm ci --prefix "$browser" --no-audit --no-fund --loglevel=error; then
      {
        echo "npm could not install playwright-core $want: its message is above."
        echo "This computer must reach npm's registry ('npm config get registry' names it). Behind a proxy:"
        echo "  npm config set proxy http://HOST:PORT"
        echo "  npm config set https-proxy http://HOST:PORT"
        echo "A proxy that puts its own certificate in the chain (SELF_SIGNED_CERT_IN_CHAIN) needs it too:"
        echo "  npm config set cafile /path/to/the-proxy-certificate.pem"
        echo "Then run the same make command again (make run needs no npm: only the browser tests do)."
      } >&2
      exit 1
    fi
  fi
fi
