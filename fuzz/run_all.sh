#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a number of inputs each, from a seed corpus.
set -euo pipefail
build=$1
runs=${2:-1000000}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/camtally-fuzz-XXXXXX)
trap 'rm -rf "$work"' EXIT
status=0
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  mkdir -p "$work/$name"
  [ -d "$here/corpus/$name" ] && cp "$here/corpus/$name"/* "$work/$name"/ 2>/dev/null || true
  # A connection target drives a live loopback connection per input: far fewer inputs.
  target_runs=$runs
  case $name in *_connection) target_runs=$(( runs < 500 ? runs : 500 )) ;; esac
  echo "== $name: $target_runs inputs"
  if ! "$target" -runs="$target_runs" -max_len=4096 -print_final_stats=1 -artifact_prefix="$work/" "$work/$name" \
      > "$work/$name.log" 2>&1; then
    status=1
    tail -40 "$work/$name.log"
    mkdir -p "$here/../build-fuzz/findings"
    cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$here/../build-fuzz/findings/" 2>/dev/null || true
    echo "$name: FINDING (inputs copied to build-fuzz/findings)"
  else
    grep -E 'stat::number_of_executed_units|Done' "$work/$name.log" | tail -2
    echo "$name: no finding"
  fi
done
exit $status
