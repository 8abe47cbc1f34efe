#!/usr/bin/env bash
# Pictures of every window and dialog of camtally, in Chinese and in English, rendered on
# a virtual X server (Xvfb): BUILD_DIR/screenshots/*.png. Everything runs in a private
# network namespace with no interfaces, so nothing can reach the LAN.
#   scripts/screenshots.sh BUILD_DIR
set -euo pipefail
BUILD=$(cd "${1:?usage: screenshots.sh BUILD_DIR}" && pwd)
SHOTS="$BUILD/tests/app/camtally_shots"
PROGRAM="$BUILD/camtally/app/camtally"
OUT="$BUILD/screenshots"
[ -x "$SHOTS" ] || { echo "screenshots: $SHOTS is not built" >&2; exit 1; }

if [ -z "${CAMTALLY_SHOTS_NETNS:-}" ]; then
  # Re-run inside a new network namespace (root: plain unshare; else a user namespace).
  if [ "$(id -u)" -eq 0 ]; then
    exec env CAMTALLY_SHOTS_NETNS=1 unshare --net -- "$0" "$@"
  fi
  exec env CAMTALLY_SHOTS_NETNS=1 unshare --user --map-root-user --net -- "$0" "$@"
fi

WORK=$(mktemp -d)
XPID=""
cleanup() {
  if [ -n "$XPID" ]; then kill "$XPID" 2>/dev/null || true; wait "$XPID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
mkdir -p "$OUT"

# A display number that is free.
DISPLAY_NO=""
for n in $(seq 90 130); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then DISPLAY_NO=$n; break; fi
done
[ -n "$DISPLAY_NO" ] || { echo "screenshots: no free X display" >&2; exit 1; }
Xvfb ":$DISPLAY_NO" -screen 0 1600x1000x24 -dpi 96 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XPID=$!
for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$DISPLAY_NO" ] && break; sleep 0.1; done
[ -e "/tmp/.X11-unix/X$DISPLAY_NO" ] || { cat "$WORK/xvfb.log" >&2; exit 1; }
export DISPLAY=":$DISPLAY_NO" QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

status=0
for lang in zh_cn en_us; do
  export XDG_CONFIG_HOME="$WORK/config-$lang" XDG_RUNTIME_DIR="$WORK/run-$lang"
  mkdir -p "$XDG_CONFIG_HOME/camtally" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  printf '[Setup]\nLanguage=%s\n' "$lang" >"$XDG_CONFIG_HOME/camtally/setup.ini"
  timeout 60 "$SHOTS" "$OUT" || status=1
done

# The real program too: it must start and stay up; a second start must end with 1.
if [ -x "$PROGRAM" ]; then
  export XDG_CONFIG_HOME="$WORK/config-zh_cn" XDG_RUNTIME_DIR="$WORK/run-zh_cn"
  "$PROGRAM" >"$WORK/program.log" 2>&1 &
  APID=$!
  sleep 2
  if ! kill -0 "$APID" 2>/dev/null; then echo "screenshots: camtally did not stay up" >&2; status=1; fi
  set +e; timeout 20 "$PROGRAM" >/dev/null 2>&1; second=$?; set -e
  [ "$second" -eq 1 ] || { echo "screenshots: a second start ended with $second, not 1" >&2; status=1; }
  kill "$APID" 2>/dev/null || true
  wait "$APID" 2>/dev/null || true
fi
echo "screenshots: $OUT"
exit $status
