#!/usr/bin/env bash
# The demo restaurant: installs what is missing, builds, starts platform-sim as the payment relay
# and frontdesk-sim with waiterhub on a copy of examples/demo, runs a short scripted device session
# (ordering, the bill, a member card payment), a QR-code payment and a table tablet's first start
# (the whole catalogue fetched) with devclient, then the online path with shoplink, and keeps the
# gateway serving until Ctrl-C. It tells what happens as a story (scripts/demo_story.py); the
# requests, answers and command files go to logs in the program folder, or with --verbose to the
# terminal as well.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  cat <<'USAGE'
usage: scripts/demo.sh [--once] [--verbose] [--port N] [--home DIR]
  --once      stop right after the scripted session (for scripts)
  --verbose   also show every request and answer (XML) and the command files the front desk sees
  --port N    serve devices on port N instead of radaru.ini's PORT (7990)
  --home DIR  program folder to use (default: a fresh copy of examples/demo under /tmp)
USAGE
}

once=0 verbose=0 port="" home=""
while [ $# -gt 0 ]; do
  case "$1" in
    --once) once=1 ;;
    --verbose) verbose=1 ;;
    --port) port=$2; shift ;;
    --home) home=$2; shift ;;
    -h|--help) usage; exit 0 ;;
    *) echo "demo.sh: unknown argument $1" >&2; usage >&2; exit 2 ;;
  esac
  shift
done

echo "Building the programs (the first run installs packages and takes a few minutes) ..."
bash scripts/build.sh --target waiterhub waiterhub-admin frontdesk-sim devclient platform-sim shoplink \
  backupkeeper dbserver-sim >/tmp/orvanta-demo-build.log 2>&1 || { cat /tmp/orvanta-demo-build.log; exit 1; }

home=${home:-$(mktemp -d /tmp/orvanta-demo.XXXXXX)}
cp -r examples/demo/. "$home/"
if [ -n "$port" ]; then
  sed -i "s/^PORT=[0-9]*/PORT=$port/" "$home/radaru.ini"
fi
port=$(grep -a '^PORT=' "$home/radaru.ini" | tr -dc '0-9')

# The pad menu designer's work, scripted: pictures from the photos the demo generator made, a pad
# menu for the evening and a set-meal suggestion (the same files the window writes).
admin() { build/bin/waiterhub-admin --home "$home" "$@" 2>>"$home/admin.log"; }
echo "The restaurant prepares its pads with waiterhub-admin: four dish photos become pictures and"
echo "thumbnails, a pad menu 晚市 and a set meal 双人餐 are made:"
admin pictures import "$home/photos" | sed 's/^/  /'
admin padmenu add 00003 晚市
admin padmenu dishes 00003 01001 01002 02001 02002 02003 02005
admin suggestion add 双人餐
admin suggestion dish 双人餐 01001 1 --default
admin suggestion dish 双人餐 02002 1 --default
admin suggestion list | head -1 | awk -F'\t' '{print "  set meal " $2 ", " $3 " person(s), total " $4}'
export ORVANTA_BUS="$home/bus"
devices_log="$home/devices.log"
: >"$devices_log"

ini() { grep -a "^$1=" "$home/radaru.ini" | head -1 | cut -d= -f2- | tr -d '\r'; }
# Shown with --verbose only.
detail() { if [ "$verbose" = 1 ]; then printf '%s\n' "$@"; fi; }

rm -f "$home/pay.port"
PAY_RELAY_ALI_KEY=$(ini AliShopKey) PAY_RELAY_WX_KEY=$(ini WXShopKey) \
  build/bin/platform-sim --quiet --port 0 --pay-port 0 --pay-port-file "$home/pay.port" \
  --ali-shop "$(ini AliShopID)" --wx-shop "$(ini WXShopID)" --wx-app "$(ini WXAPPID)" \
  >"$home/platform-sim.log" 2>&1 &
relay=$!
frontdesk=""
# SIGTERM, not SIGINT: a shell starts its background jobs with SIGINT ignored, so a stand-in that
# has not yet set its handler would not hear an early SIGINT; both stand-ins end cleanly on SIGTERM.
stop() {
  trap - EXIT INT TERM
  if [ -n "$frontdesk" ]; then
    kill -TERM "$frontdesk" 2>/dev/null || true
    wait "$frontdesk" 2>/dev/null || true
  fi
  kill -TERM "$relay" 2>/dev/null || true
  wait "$relay" 2>/dev/null || true
}
trap stop EXIT
trap 'exit 130' INT TERM
for _ in $(seq 100); do [ -s "$home/pay.port" ] && break; sleep 0.1; done
[ -s "$home/pay.port" ] || { cat "$home/platform-sim.log"; echo "demo.sh: platform-sim did not start" >&2; exit 1; }
pay_port=$(cat "$home/pay.port")
sed -i "s#^PAYURL=.*#PAYURL=http://127.0.0.1:$pay_port\r#" "$home/radaru.ini"

echo "悦和轩, the demo restaurant: waiterhub serves the waiters' devices on port $port, frontdesk-sim"
echo "plays the front desk and platform-sim the payment relay (program folder $home)."
# What the front desk sees goes to the terminal with --verbose, else to its log.
if [ "$verbose" = 1 ]; then
  build/bin/frontdesk-sim --home "$home" --gateway "$PWD/build/bin/waiterhub" &
else
  build/bin/frontdesk-sim --home "$home" --gateway "$PWD/build/bin/waiterhub" \
    >"$home/frontdesk-sim.log" 2>&1 &
fi
frontdesk=$!

# Runs devclient against the gateway: its transcript goes to devices.log, and to the terminal as
# it comes (--verbose) or told as the story. The transcript stays in $answer for the caller.
answer=""
device() {
  local status=0 transcript="$home/device.out"
  if [ "$verbose" = 1 ]; then
    build/bin/devclient --port "$port" --timeout 30 "$@" | tee "$transcript" || status=$?
  else
    build/bin/devclient --port "$port" --timeout 30 "$@" >"$transcript" || status=$?
    if [[ " $* " == *" --fetch "* ]]; then
      python3 scripts/demo_story.py fetch <"$transcript"
    else
      python3 scripts/demo_story.py device --home "$home" <"$transcript"
    fi
  fi
  answer=$(cat "$transcript")
  cat "$transcript" >>"$devices_log"
  rm -f "$transcript"
  return "$status"
}

echo "Waiter 张伟 (001) works a shift on the PDA DEVCLIENT01 (examples/demo/session.txt):"
# The gateway may still be starting: the first connection waits for it.
device --wait 10 --script examples/demo/session.txt

echo "Table 0105 pays by QR code: the PDA DEVCLIENT02 asks the payment relay for codes, the guest"
echo "pays by WeChat (platform-sim's /admin/pay stands in for the guest's phone), the PDA checks"
echo "the payment, then orders and settles in one step with the amount paid:"
device --uid DEVCLIENT02 qrpay 0105 76 X0105
wx=$(printf '%s' "$answer" | sed -n 's/.*<WXGoodID>\([A-Z0-9]*\)<.*/\1/p' | head -1)
[ -n "$wx" ] || { echo "demo.sh: no QR code from the relay" >&2; exit 1; }
paid=$(curl -s -d "goodid=$wx&buyer=demo-guest" "http://127.0.0.1:$pay_port/admin/pay")
detail "$paid"
echo "  the guest scans $wx and pays 76 by WeChat"
device --uid DEVCLIENT02 checkqr 0105 - "$wx"
device --uid DEVCLIENT02 payorder 0105 001 pay=76 02001x2
device --uid DEVCLIENT02 bill 0105

echo "The table tablet TABLET0101 (table 0101) starts for the first time and fetches its whole"
echo "catalogue into $home/tablet:"
device --uid TABLET0101 --dev ipad --fetch "$home/tablet"
if cmp -s "$home/tablet/CaipPic/02002.bmp" "$home/CaipPic/02002.bmp"; then
  echo "  among them the picture of 鱼香肉丝 that waiterhub-admin made from its photo"
else
  echo "demo.sh: the tablet did not get the imported picture 02002.bmp" >&2
  exit 1
fi

# --- the online path (shoplink) ---
online="$home/online"
echo "Online: shoplink between platform-sim (the online platform, store S1) and a front desk of its"
echo "own, in $online:"
mkdir -p "$online"
cp -r examples/demo/. "$online/"
cp examples/demo/shoplink/vuveri.db "$online/vuveri.db"
build/bin/platform-sim --quiet --port 0 --port-file "$online/api.port" --store S1 --key K \
  >"$online/platform-sim.log" 2>&1 &
online_platform=$!
online_desk=""
stop_online() {
  [ -n "$online_desk" ] && { kill -TERM "$online_desk" 2>/dev/null || true; wait "$online_desk" 2>/dev/null || true; }
  kill -TERM "$online_platform" 2>/dev/null || true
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
  echo "demo.sh: the platform heard nothing of $2 in time" >&2; records >&2; return 1
}
# The platform's records of one kind: as JSON (--verbose) and as the story.
show() {
  if [ "$verbose" = 1 ]; then
    records | python3 -c "import json,sys; [print('   ', json.dumps(e, ensure_ascii=False)[:160]) for e in json.load(sys.stdin)['$1']]"
  fi
  records | python3 scripts/demo_story.py online "$1"
}
payment() { python3 -c "import json,sys; print(json.dumps([p for p in json.load(open(sys.argv[1]))['pyr'] if p['id']==sys.argv[2]][0]))" examples/demo/shoplink/payments.json "$1"; }
# The order of examples/demo/shoplink/order-dinein.json without its gift dish, which the demo menu
# lacks. Within a tick shoplink opens the table (KT), places the dishes (DC) in the front desk's
# book and confirms the order to the platform with the front desk's answer.
order=$(python3 -c "import json; o=json.load(open('examples/demo/shoplink/order-dinein.json')); o['list']=[l for l in o['list'] if l['refid']!='09999']; print(json.dumps(o))")
printf '%s' "$order" | python3 scripts/demo_story.py online order
printf '%s' "$order" | curl -s -H 'Content-Type: application/json' --data-binary @- "$api/admin/orders" >/dev/null
await 1 confirms && show confirms
# The guest's bill request: ZDCX at the front desk, the bill document back to the platform.
payment P20261213001 | python3 scripts/demo_story.py online payment
payment P20261213001 | curl -s -H 'Content-Type: application/json' --data-binary @- "$api/admin/payments" >/dev/null
await 1 bills && show bills
# The guest's payment: DCJZ settles the table, cash_post_cash tells the platform.
payment P20261213002 | python3 scripts/demo_story.py online payment
payment P20261213002 | curl -s -H 'Content-Type: application/json' --data-binary @- "$api/admin/payments" >/dev/null
await 1 cash && show cash
stop_online
if [ "$verbose" = 1 ]; then
  echo "-- the command files as the front desk saw them ($online/frontdesk-sim.log):"
  grep -a -v -E '^[0-9]{4}-' "$online/frontdesk-sim.log" | sed 's/^/    /' || true
fi
trap stop EXIT
# --- end of the online path ---

# --- the night's backup (backupkeeper) ---
echo
echo "Backups: dbserver-sim plays the front desk's SQL Server with two databases; backupkeeper finds it"
echo "through the front desk's registry key and backs up vemarv7_demo by a plan due a few seconds on."
keeper="$home/backupkeeper"
mkdir -p "$keeper/program" "$keeper/backups"
build/bin/dbserver-sim --quiet --port 0 --database vemarv7_demo --database wanlov5_demo \
  --data "$keeper/data" >"$keeper/dbserver-sim.log" 2>&1 &
dbserver=$!
stop_keeper() {
  for pid in ${keeper_pid:-} "$dbserver"; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
trap 'stop_keeper; stop' EXIT
for _ in $(seq 50); do grep -q "listening on" "$keeper/dbserver-sim.log" && break; sleep 0.1; done
db_port=$(grep -o "listening on [0-9]*" "$keeper/dbserver-sim.log" | tr -dc '0-9')
printf '[HKEY_LOCAL_MACHINE\\Software\\Qarnix\\nyrdak8]\r\nServerName=127.0.0.1,%s\r\n' "$db_port" \
  >"$keeper/registry.ini"
export ORVANTA_REGISTRY="$keeper/registry.ini"
due=$(date -d "+4 seconds" +%H:%M:%S)
echo "  the plan: $(build/bin/backupkeeper --home "$keeper/program" plan add nightly vemarv7_demo \
  "$keeper/backups" "$due")"
build/bin/backupkeeper --home "$keeper/program" --headless >"$keeper/backupkeeper.log" 2>&1 &
keeper_pid=$!
for _ in $(seq 100); do [ -n "$(ls -A "$keeper/backups")" ] && break; sleep 0.1; done
sleep 0.5
echo "  the backup file: $(ls "$keeper/backups" | head -1) in $keeper/backups"
echo "  the log line:    $(iconv -f GBK -t UTF-8 "$keeper/program/日志/backup_log.txt" | tail -1)"
stop_keeper
trap stop EXIT
# --- end of the night's backup ---

echo "Finished: the demo ran to its end. Its program folder is $home"
if [ "$verbose" = 0 ]; then
  echo "(devices.log: every request and answer; frontdesk-sim.log: the command files; online/: the online"
  echo "path's; or run with --verbose to see them here)."
fi
if [ "$once" = 1 ]; then
  exit 0
fi
echo "The gateway keeps serving the demo restaurant on port $port (Ctrl-C stops everything);"
echo "the payment relay: http://127.0.0.1:$pay_port/admin/goods"
echo "try: build/bin/devclient --port $port deskstate 01 \"\""
wait "$frontdesk"
