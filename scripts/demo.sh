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
# --- the online path (shoplink) ---
echo "== the online path: shoplink between platform-sim (the online platform) and a front desk of its"
echo "   own, in $home/online: an online order, its bill and its payment"
online="$home/online"
mkdir -p "$online"
cp -r examples/demo/. "$online/"
cp examples/demo/shoplink/vuveri.db "$online/vuveri.db"
build/bin/platform-sim --quiet --port 0 --port-file "$online/api.port" --store S1 --key K \
  >"$online/platform-sim.log" 2>&1 &
online_platform=$!
online_desk=""
stop_online() {
  [ -n "$online_desk" ] && { kill -INT "$online_desk" 2>/dev/null || true; wait "$online_desk" 2>/dev/null || true; }
  kill -INT "$online_platform" 2>/dev/null || true
  wait "$online_platform" 2>/dev/null || true
  online_desk="" online_platform=""
}
trap 'stop_online; stop' EXIT
for _ in $(seq 100); do [ -s "$online/api.port" ] && break; sleep 0.1; done
api="http://127.0.0.1:$(cat "$online/api.port")"
printf '[REVUDAD]\r\nIWSTOREUID=S1\r\nIWAPPKEY=K\r\nDCKT=1\r\nIWAPIURL=%s/Api/\r\n' "$api" >"$online/radaru.ini"
build/bin/frontdesk-sim --home "$online" --gateway "$PWD/build/bin/shoplink" \
  --book "$online/book.tsv" >"$online/frontdesk-sim.log" 2>&1 &
online_desk=$!
# Waits (at most 15 s, a tick and a half) until the platform's records hold $1 entries of kind $2.
records() { curl -s "$api/admin/records"; }
await() {
  for _ in $(seq 75); do
    [ "$(records | python3 -c "import json,sys; print(len(json.load(sys.stdin)['$2']))")" -ge "$1" ] && return 0
    sleep 0.2
  done
  echo "the platform heard nothing of $2 in time" >&2; records >&2; return 1
}
show() { records | python3 -c "import json,sys; [print('   ', json.dumps(e, ensure_ascii=False)[:160]) for e in json.load(sys.stdin)['$1']]"; }
payment() { python3 -c "import json,sys; print(json.dumps([p for p in json.load(open(sys.argv[1]))['pyr'] if p['id']==sys.argv[2]][0]))" examples/demo/shoplink/payments.json "$1"; }
echo "-- a guest orders online for table A03 (examples/demo/shoplink/order-dinein.json without the gift"
echo "   dish, which the demo menu lacks); within a tick shoplink opens the table (KT), places the dishes"
echo "   (DC) in the front desk's book and confirms the order to the platform with the front desk's answer"
python3 -c "import json; o=json.load(open('examples/demo/shoplink/order-dinein.json')); o['list']=[l for l in o['list'] if l['refid']!='09999']; print(json.dumps(o))" |
  curl -s -H 'Content-Type: application/json' --data-binary @- "$api/admin/orders" >/dev/null
await 1 confirms && show confirms
echo "-- the guest asks for the bill: ZDCX at the front desk, the bill document back to the platform"
payment P20261213001 | curl -s -H 'Content-Type: application/json' --data-binary @- "$api/admin/payments" >/dev/null
await 1 bills && show bills
echo "-- the guest pays the 204 by WeChat: DCJZ settles the table, cash_post_cash tells the platform"
payment P20261213002 | curl -s -H 'Content-Type: application/json' --data-binary @- "$api/admin/payments" >/dev/null
await 1 cash && show cash
stop_online
echo "-- the command files as the front desk saw them ($online/frontdesk-sim.log):"
grep -a -v -E '^[0-9]{4}-' "$online/frontdesk-sim.log" | sed 's/^/    /' || true
trap stop EXIT
# --- end of the online path ---
if [ "$once" = 1 ]; then
  exit 0
fi
echo "== the gateway serves the demo restaurant on port $port; program folder $home"
echo "   the payment relay: http://127.0.0.1:$pay_port/admin/goods"
echo "   try: build/bin/devclient --port $port deskstate 01 \"\"     (Ctrl-C stops everything)"
wait "$frontdesk"
