#!/usr/bin/env bash
# Starts the built Parlova on the current desktop.
set -euo pipefail
build=${1:-build}
app="$build/src/parlova"
if [ ! -x "$app" ]; then
  echo "Parlova's app is not built yet: run 'make test' to build and test what exists." >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "Parlova needs an X11 desktop session, and DISPLAY is not set." >&2
  exit 1
fi
exec "$app"
