#!/usr/bin/env bash
# Demo: a LAN search of a dozen simulated cameras on two subnets. Everything happens inside
# two private network namespaces made here and deleted on the way out, so no search ever
# reaches a real network.
set -euo pipefail
build=${1:?usage: demo.sh BUILD_DIR}
build=$(cd "$build" && pwd)

if [ "$(id -u)" -ne 0 ]; then
  echo "demo: needs root to create network namespaces" >&2
  exit 1
fi

tag="ctdemo-$$"
pc="$tag-pc"
cams="$tag-cams"
work=$(mktemp -d /tmp/camtally-demo-XXXXXX)
camsim_pid=""

cleanup() {
  if [ -n "$camsim_pid" ]; then
    kill "$camsim_pid" 2>/dev/null || true
    for _ in $(seq 1 30); do kill -0 "$camsim_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$camsim_pid" 2>/dev/null || true
    wait "$camsim_pid" 2>/dev/null || true
  fi
  ip netns delete "$pc" 2>/dev/null || true
  ip netns delete "$cams" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

ip netns add "$pc"
ip netns add "$cams"
ip -n "$pc" link set lo up
ip -n "$cams" link set lo up
ip -n "$pc" link add pc0 type veth peer name cam0 netns "$cams"
ip -n "$pc" addr add 192.168.50.10/24 dev pc0
ip -n "$pc" link set pc0 up
ip -n "$cams" link set cam0 up

# Twelve cameras: six on the PC's subnet, six on another one, mixed models and firmware.
models=(IPC-2130 IPC-2130 IPC-4410 IPC-4410 IPC-B200 IPC-B200)
versions=(V01.09.45 V01.09.44 V01.10.02 V01.08.30 V01.09.45 V01.10.02)
{
  echo '{"answer_delay_ms": [0, 300], "cameras": ['
  n=0
  for net in 192.168.50 10.20.0; do
    for host in 101 102 103 104 105 106; do
      i=$((n % 6))
      [ $n -gt 0 ] && echo ','
      printf '{"serial":"CT%05d","mac":"00:1A:2B:00:00:%02X","ip":"%s.%s","model":"%s","version":"%s"}' \
        $((n + 1)) $((n + 1)) "$net" "$host" "${models[$i]}" "${versions[$i]}"
      ip -n "$cams" addr add "$net.$host/24" dev cam0
      n=$((n + 1))
    done
  done
  echo ']}'
} > "$work/scenario.json"
# Cameras on the other subnet answer over the same segment.
ip -n "$cams" route add default dev cam0

ip netns exec "$cams" "$build/tools/camsim/camsim" --scenario "$work/scenario.json" \
  --events "$work/events.jsonl" --ready "$work/ready" --max-seconds 120 2>"$work/camsim.log" &
camsim_pid=$!
for _ in $(seq 1 100); do [ -f "$work/ready" ] && break; sleep 0.1; done
[ -f "$work/ready" ] || { echo "demo: camsim did not start"; cat "$work/camsim.log"; exit 1; }

echo "Searching 192.168.50.10 (pc0) by broadcast and multicast..."
ip netns exec "$pc" env ZEPL_LAN_INTERFACES=pc0 "$build/tools/zepl-search/zepl-search" --wait 3000 2>"$work/zepl.log"
