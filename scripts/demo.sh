#!/usr/bin/env bash
# The demo restaurant: installs what is missing, builds, starts platform-sim as the payment relay
# and frontdesk-sim with waiterhub on a copy of examples/demo, runs a short scripted device session
# (ordering, the bill, a member card payment), a QR-code payment and a table tablet's first start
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

ini() { grep -a "^$1=" "$home/radaru.ini" | head -1 | cut -d= -f2- | tr -d '\r'; }

echo "== starting platform-sim as the payment relay (the restaurant's accounts of radaru.ini)"
rm -f "$home/pay.port"
PAY_RELAY_ALI_KEY=$(ini AliShopKey) PAY_RELAY_WX_KEY=$(ini WXShopKey) \
  build/bin/platform-sim --quiet --port 0 --pay-port 0 --pay-port-file "$home/pay.port" \
  --ali-shop "$(ini AliShopID)" --wx-shop "$(ini WXShopID)" --wx-app "$(ini WXAPPID)" \
  >"$home/platform-sim.log" 2>&1 &
relay=$!
frontdesk=""
stop() {
  trap - EXIT INT TERM
  if [ -n "$frontdesk" ]; then
    kill -INT "$frontdesk" 2>/dev/null || true
    wait "$frontdesk" 2>/dev/null || true
  fi
  kill -INT "$relay" 2>/dev/null || true
  wait "$relay" 2>/dev/null || true
}
trap stop EXIT
trap 'exit 130' INT TERM
for _ in $(seq 100); do [ -s "$home/pay.port" ] && break; sleep 0.1; done
[ -s "$home/pay.port" ] || { cat "$home/platform-sim.log"; echo "platform-sim did not start" >&2; exit 1; }
pay_port=$(cat "$home/pay.port")
sed -i "s#^PAYURL=.*#PAYURL=http://127.0.0.1:$pay_port\r#" "$home/radaru.ini"

echo "== starting frontdesk-sim and waiterhub on $home (devices: port $port)"
build/bin/frontdesk-sim --home "$home" --gateway "$PWD/build/bin/waiterhub" &
frontdesk=$!

echo "== a waiter's session (examples/demo/session.txt)"
build/bin/devclient --port "$port" --timeout 30 --script examples/demo/session.txt
echo "== table 0105 pays by QR code: the waiter's PDA asks the relay for codes, the guest pays by WeChat"
echo "   (platform-sim's /admin/pay stands in for the guest's phone), the PDA checks, then"
echo "   orders and settles in one step with the amount paid"
devclient() { build/bin/devclient --port "$port" --timeout 30 --uid DEVCLIENT02 "$@"; }
codes=$(devclient qrpay 0105 76 X0105)
printf '%s\n' "$codes"
wx=$(printf '%s' "$codes" | sed -n 's/.*<WXGoodID>\([A-Z0-9]*\)<.*/\1/p' | head -1)
[ -n "$wx" ] || { echo "no QR code from the relay" >&2; exit 1; }
curl -s -d "goodid=$wx&buyer=demo-guest" "http://127.0.0.1:$pay_port/admin/pay"
echo
devclient checkqr 0105 - "$wx"
devclient payorder 0105 001 pay=76 02001x2
devclient bill 0105
echo "== the table tablet's first start: its whole catalogue into $home/tablet"
build/bin/devclient --port "$port" --timeout 30 --uid TABLET0101 --dev ipad --fetch "$home/tablet"
if [ "$once" = 1 ]; then
  exit 0
fi
echo "== the gateway serves the demo restaurant on port $port; program folder $home"
echo "   the payment relay: http://127.0.0.1:$pay_port/admin/goods"
echo "   try: build/bin/devclient --port $port deskstate 01 \"\"     (Ctrl-C stops everything)"
wait "$frontdesk"
