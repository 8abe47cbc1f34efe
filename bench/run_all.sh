#!/usr/bin/env bash
# Runs every benchmark program of a Release build; each prints its own figures and baseline.
set -euo pipefail
build=$1
export CAMSIM="$build/tools/camsim/camsim"
export CAMFILE="$build/tools/camfile/camfile"
export CAMTALLY_CLI="$build/camtally/cli/camtally-cli"
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
