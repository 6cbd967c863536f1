#!/usr/bin/env bash
# Runs a command inside the headless desktop that scripts/desktop-session.sh started under BASE.
#   scripts/in-desktop.sh <BASE> <command> [args...]
set -euo pipefail
base=$1; shift
env_file="$base/run/env.sh"
if [ ! -f "$env_file" ]; then
  echo "no headless desktop under $base (start it with scripts/desktop-session.sh)" >&2
  exit 1
fi
# shellcheck disable=SC1090
. "$env_file"
exec "$@"
