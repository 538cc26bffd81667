#!/usr/bin/env bash
# The demo restaurant: installs what is missing, builds, starts frontdesk-sim with waiterhub on a
# copy of examples/demo, runs a short scripted device session and a table tablet's first start
# (the whole catalogue fetched) with devclient, then keeps the gateway serving until Ctrl-C.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  cat <<'USAGE'
usage: scripts/demo.sh [--once] [--port N] [--home DIR]
  --once      stop right after the scripted session (for scripts)
  --port N    serve devices on port N instead of radaru.ini's PORT (7990)
  --home DIR  program folder to use (default: a fresh copy of examples/demo under /tmp)
USAGE
}

once=0 port="" home=""
while [ $# -gt 0 ]; do
  case "$1" in
    --once) once=1 ;;
    --port) port=$2; shift ;;
    --home) home=$2; shift ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
  shift
done

echo "== building (the first run installs packages and takes a few minutes)"
bash scripts/build.sh >/tmp/orvanta-demo-build.log 2>&1 || { cat /tmp/orvanta-demo-build.log; exit 1; }

home=${home:-$(mktemp -d /tmp/orvanta-demo.XXXXXX)}
cp -r examples/demo/. "$home/"
if [ -n "$port" ]; then
  sed -i "s/^PORT=[0-9]*/PORT=$port/" "$home/radaru.ini"
fi
port=$(grep -a '^PORT=' "$home/radaru.ini" | tr -dc '0-9')
export ORVANTA_BUS="$home/bus"

echo "== starting frontdesk-sim and waiterhub on $home (devices: port $port)"
build/bin/frontdesk-sim --home "$home" --gateway "$PWD/build/bin/waiterhub" &
frontdesk=$!
stop() {
  trap - EXIT INT TERM
  kill -INT "$frontdesk" 2>/dev/null || true
  wait "$frontdesk" 2>/dev/null || true
}
trap stop EXIT
trap 'exit 130' INT TERM

echo "== a waiter's session (examples/demo/session.txt)"
build/bin/devclient --port "$port" --timeout 30 --script examples/demo/session.txt
echo "== the table tablet's first start: its whole catalogue into $home/tablet"
build/bin/devclient --port "$port" --timeout 30 --uid TABLET0101 --dev ipad --fetch "$home/tablet"
if [ "$once" = 1 ]; then
  exit 0
fi
echo "== the gateway serves the demo restaurant on port $port; program folder $home"
echo "   try: build/bin/devclient --port $port deskstate 01 \"\"     (Ctrl-C stops everything)"
wait "$frontdesk"
