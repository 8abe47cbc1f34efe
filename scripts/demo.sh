#!/usr/bin/env bash
# Demo: a scripted production-line session with camtally-cli on 24 simulated cameras (two
# subnets, three models, mixed firmware). Everything happens inside two private network
# namespaces made here and deleted on the way out (also on failure), so no search ever
# reaches a real network. Every wait is bounded; camsim is stopped by its pid.
set -euo pipefail
build=${1:?usage: demo.sh BUILD_DIR}
build=$(cd "$build" && pwd)
cli="$build/camtally/cli/camtally-cli"
camfile="$build/tools/camfile/camfile"
camsim="$build/tools/camsim/camsim"

if [ "$(id -u)" -ne 0 ]; then
  echo "demo: needs root to create network namespaces" >&2
  exit 1
fi
for tool in "$cli" "$camfile" "$camsim"; do
  [ -x "$tool" ] || { echo "demo: $tool is missing (build first)" >&2; exit 1; }
done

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
trap cleanup EXIT
trap 'exit 130' INT TERM

banner() { printf '\n=== %s\n' "$*"; }

# Runs camtally-cli in the pc namespace, searching on pc0 only, bounded by timeout(1).
ct() { timeout 300 ip netns exec "$pc" "$cli" --interfaces pc0 --window 2000 "$@"; }

# Records each step's outcome for the summary and goes on after a failure.
results=()
step() {
  local name=$1; shift
  local rc=0
  "$@" || rc=$?
  if [ "$rc" -eq 0 ]; then results+=("ok      $name"); else results+=("FAILED  $name (exit $rc)"); fi
}

ip netns add "$pc"
ip netns add "$cams"
ip -n "$pc" link set lo up
ip -n "$cams" link set lo up
ip -n "$pc" link add pc0 type veth peer name cam0 netns "$cams"
ip -n "$pc" addr add 192.168.50.10/24 dev pc0
ip -n "$pc" link set pc0 up
ip -n "$cams" link set cam0 up

banner "Making a 6 s H.264 clip with G.711 sound for the camera on the bench"
ffmpeg -v error -y -f lavfi -i testsrc=size=640x360:rate=25 -t 6 -c:v libx264 -pix_fmt yuv420p -g 25 \
  -f h264 "$work/clip.h264"
ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=8000 -t 6 -ac 1 -f alaw "$work/clip.alaw"

# 24 cameras: twelve on the PC's subnet, twelve on another one; three models (second model
# names the firmware family), mixed firmware versions. Every camera is away for 1.5 s when it
# reboots and reports V01.11.00 after an upgrade; the last one refuses its burn halfway.
models=(IPC-2130 IPC-4410 IPC-B200)
families=(B2130 B4410 BB200)
versions=(V01.09.45 V01.08.30 V01.10.02 V01.09.44)
{
  echo '{"answer_delay_ms": [0, 400], "cameras": ['
  n=0
  for net in 192.168.50 10.20.0; do
    for host in $(seq 101 112); do
      m=$((n % 3)); v=$((n % 4))
      [ $n -gt 0 ] && echo ','
      extra=', "reboot_ms": 1500, "version_after_upgrade": "V01.11.00"'
      [ $n -eq 0 ] && extra="$extra, \"media\": {\"video\": \"$work/clip.h264\", \"codec\": \"h264\", \"width\": 640, \"height\": 360, \"fps\": 25, \"audio\": \"$work/clip.alaw\", \"audio_codec\": \"g711a\"}"
      [ $n -eq 23 ] && extra="$extra, \"burn_fail_at\": {\"percent\": 50, \"action\": \"refuse\"}"
      printf '{"serial":"CT%05d","mac":"00:1A:2B:00:00:%02X","ip":"%s.%s","model":"%s","model2":"%s","version":"%s","cloud_id":"CLD%05d"%s}' \
        $((n + 1)) $((n + 1)) "$net" "$host" "${models[$m]}" "${families[$m]}" "${versions[$v]}" $((n + 1)) "$extra"
      ip -n "$cams" addr add "$net.$host/24" dev cam0
      n=$((n + 1))
    done
  done
  echo ']}'
} > "$work/scenario.json"
# Cameras on the other subnet answer over the same segment, and the PC reaches them there.
ip -n "$cams" route add default dev cam0
ip -n "$pc" route add default dev pc0

ip netns exec "$cams" "$camsim" --scenario "$work/scenario.json" \
  --events "$work/events.jsonl" --ready "$work/ready" --max-seconds 400 2>"$work/camsim.log" &
camsim_pid=$!
for _ in $(seq 1 100); do [ -f "$work/ready" ] && break; sleep 0.1; done
[ -f "$work/ready" ] || { echo "demo: camsim did not start"; cat "$work/camsim.log"; exit 1; }

banner "camtally-cli search (one round, broadcast and multicast on pc0)"
step "search: 24 cameras on two subnets" ct search
found=$(ct search --format csv | tail -n +2 | wc -l)
echo "found $found cameras"

banner "camtally-cli status (log in to every camera with the default credentials)"
step "status: every camera logged in" ct status --all

banner "camtally-cli apply video codec=H.265 mainResolution=1080P subResolution=640*360 --all"
step "apply video to all" ct apply video codec=H.265 mainResolution=1080P 'subResolution=640*360' --all

banner "camtally-cli apply osd (settings file) channelPosition=LeftBottom --all"
cat > "$work/osd.json" <<'JSON'
{"enable": true, "timeEnable": true, "dateFormat": "DD/MM/YYYY", "timeFormat": "24-hour",
 "channelEnable": true, "channelText": "LINE 3"}
JSON
step "apply OSD to all" ct apply osd --file "$work/osd.json" channelPosition=LeftBottom --all

banner "Firmware upgrade per model (progress per camera; files made with camfile)"
for m in 0 1 2; do
  "$camfile" firmware --model "${families[$m]}" --random-bytes 400000 --seed $((m + 1)) --out "$work/${families[$m]}.rom"
done
echo "-- a file of another family is refused before any byte is sent:"
if ct upgrade "$work/B4410.rom" --model IPC-2130 --format csv; then
  results+=("FAILED  upgrade with the wrong family should be refused")
else
  results+=("ok      upgrade with the wrong family refused (FileVersionInvalid)")
fi
for m in 0 1; do
  echo "-- ${models[$m]}: ${families[$m]}.rom (each camera reboots and is waited for; VERSION is what it reports then)"
  step "upgrade ${models[$m]}" ct upgrade "$work/${families[$m]}.rom" --model "${models[$m]}"
done
echo "-- ${models[2]}: ${families[2]}.rom (CT00024 refuses its burn: its row says why, the run exits 1)"
rc=0
ct upgrade "$work/${families[2]}.rom" --model "${models[2]}" | tee "$work/upgrade-b200.txt" || rc=$?
if [ "$rc" -eq 1 ] && grep -q '^CT00024 .*Refused(152) at BurnFail' "$work/upgrade-b200.txt" &&
   [ "$(grep -cE ' ok; rebooted +V01\.11\.00' "$work/upgrade-b200.txt")" -eq 7 ]; then
  results+=("ok      upgrade ${models[2]}: 7 upgraded, CT00024 refused its burn (exit 1)")
else
  results+=("FAILED  upgrade ${models[2]}: expected 7 upgraded and CT00024 Refused (exit $rc)")
fi

banner "camtally-cli record --seconds 5 from CT00001 to MP4"
step "record 5 s" ct record --seconds 5 --out "$work/CT00001.mp4" --serial CT00001
if [ -s "$work/CT00001.mp4" ]; then
  echo "ffprobe: $(ffprobe -v error -show_entries stream=codec_name,width,height,duration -of csv=p=0 "$work/CT00001.mp4" | tr '\n' ' ')"
  step "ffprobe reads the MP4" ffprobe -v error "$work/CT00001.mp4"
fi

# Addresses come last: the simulated cameras keep listening on their first address.
banner "camtally-cli set-ip range 192.168.50.150 --all (consecutive addresses in address order)"
step "address range for all" ct set-ip range 192.168.50.150 gateway=192.168.50.1 --all
# The simulated cameras keep their first address, and the library drops a search answer whose
# sender is not the address it names, so a search now would find none of them: camsim's log
# shows what each camera was told instead.
banner "The addresses the cameras were given (camsim's log of the set-network requests)"
grep '"event":"request".*"code":8704' "$work/events.jsonl" |
  sed -n 's/.*\\"SerialNo\\":\\"\([^\\]*\)\\".*\\"Address\\":\\"\([^\\]*\)\\".*/\1 \2/p' | sort -u > "$work/assigned.txt"
cat "$work/assigned.txt"
if [ "$(wc -l < "$work/assigned.txt")" -eq 24 ]; then
  results+=("ok      every camera was given its new address")
else
  results+=("FAILED  $(wc -l < "$work/assigned.txt") of 24 cameras were given a new address")
fi

banner "Summary"
printf '%s\n' "${results[@]}"
upgrades=$(grep -c '"event":"upgrade".*"stage":"end".*"progress":100' "$work/events.jsonl" || true)
requests=$(grep -c '"event":"request"' "$work/events.jsonl" || true)
echo "cameras found: $found; burns that reached 100 % on the cameras: $upgrades; requests the cameras received: $requests"
failed=0
for r in "${results[@]}"; do case "$r" in FAILED*) failed=1 ;; esac; done
exit $failed
