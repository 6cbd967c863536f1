#!/usr/bin/env bash
# Runs every benchmark built under <build>/bench; each prints its figures, the key one last.
set -euo pipefail
build=${1:-build}
shopt -s nullglob
status=0
for runner in "$build"/bench/*/run-bench.sh; do
  echo "== $(basename "$(dirname "$runner")")"
  bash "$runner" || status=1
done
exit $status
