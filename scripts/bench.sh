#!/usr/bin/env bash
# Runs the benchmarks and prints their figures. Never part of the tests: the machines are shared
# and noisy, so compare the ratios each program measures in one run.
#   scripts/bench.sh [catalogue|exchange|gateway|memory|reliability|attacks|shoplink|answers|online|
#                     dishgrid|shoplink_attacks|radiohub|radiohub_attacks|radiohub_download|ordering|
#                     tablet|billquery|quickcode|backupkeeper|pictures ...]
#   (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null

what=("$@")
[ ${#what[@]} -eq 0 ] && what=(catalogue exchange gateway memory reliability attacks shoplink answers dishgrid online
  shoplink_attacks radiohub radiohub_attacks radiohub_download ordering tablet billquery quickcode
  backupkeeper pictures)

# A gateway with frontdesk-sim on a fresh copy of the demo restaurant, on a free port.
start_gateway() {
  home=$(mktemp -d /tmp/orvanta-bench.XXXXXX)
  cp -r examples/demo/. "$home/"
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  sed -i "s/^PORT=[0-9]*/PORT=$port/" "$home/radaru.ini"
  export ORVANTA_BUS="$home/bus"
  build/bin/frontdesk-sim --home "$home" --gateway "$PWD/build/bin/waiterhub" --quiet >"$home/frontdesk.log" 2>&1 &
  frontdesk=$!
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0
    sleep 0.1
  done
  echo "the gateway did not start" >&2
  return 1
}
stop_gateway() {
  kill -INT "$frontdesk" 2>/dev/null || true
  wait "$frontdesk" 2>/dev/null || true
}

for w in "${what[@]}"; do
  case "$w" in
    catalogue)
      echo "== catalogue: loading 20,000 dishes, 200 sets, 500 tables against read-and-split"
      build/bin/bench_catalogue ;;
    exchange)
      echo "== exchange: round trip with a front desk that answers at once"
      build/bin/bench_exchange ;;
    gateway)
      echo "== check: 32 connections x 2,000 requests, the gateway against a loopback echo server"
      echo "   (five alternating rounds; the ratio of the medians)"
      start_gateway
      gw=() echo=()
      for round in 1 2 3 4 5; do
        gw+=("$(build/bin/gateway_load --port "$port" --connections 32 --requests 2000 --uid-prefix DEVCLIENT | sed -n 's/^rate \([0-9]*\).*/\1/p')")
        echo+=("$(build/bin/gateway_load --echo --connections 32 --requests 2000 | sed -n 's/^rate \([0-9]*\).*/\1/p')")
        echo "   round $round: gateway ${gw[-1]}/s, echo server ${echo[-1]}/s"
      done
      stop_gateway
      median() { printf '%s\n' "$@" | sort -n | sed -n 3p; }
      g=$(median "${gw[@]}") e=$(median "${echo[@]}")
      echo "gateway median $g/s, echo server median $e/s: $(( 100 * g / e ))% (target: at least 55%)" ;;
    memory)
      echo "== resident memory of waiterhub with the demo catalogue, after 10,000 check requests"
      start_gateway
      build/bin/gateway_load --port "$port" --connections 8 --requests 1250 >/dev/null
      pid=$(pgrep -n -f "waiterhub [0-9]* --home $home") || true
      grep VmRSS "/proc/$pid/status" | awk '{printf "waiterhub VmRSS: %.1f MB (target: at most 40 MB)\n", $2/1024}'
      stop_gateway ;;
    reliability)
      echo "== 64 connections x 500 mixed requests through frontdesk-sim"
      start_gateway
      # Register the 64 load devices, then restart so that the gateway reads them.
      stop_gateway
      python3 - "$home/wxlist0.dat" <<'PY'
import sys
rows = "".join(f'<row id="{200+i}" uid="LOAD{i}" prouid="" name="{200+i:04d}" DishCount="1" '
               f'Date="20260101"></row>' for i in range(64))
doc = f'<?xml version="1.0" encoding="GBK"?>\r\n<orvanta><data>{rows}</data></orvanta>\r\n'
open(sys.argv[1], "wb").write(doc.encode("utf-16-le"))
PY
      export ORVANTA_BUS="$home/bus"
      build/bin/frontdesk-sim --home "$home" --gateway "$PWD/build/bin/waiterhub" --quiet >"$home/frontdesk.log" 2>&1 &
      frontdesk=$!
      sleep 1
      build/bin/gateway_load --port "$port" --connections 64 --requests 500 \
        --mix check,login,deskstate,opendesk,call --uid-prefix LOAD || true
      lines=$(grep -a -c -E '^[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3},' "$home"/log/REVUDAD*.log || true)
      echo "daily log lines for requests: $lines (expected 32000)"
      stop_gateway ;;
    attacks)
      echo "== eleven attacks of hostile devices, each on a fresh gateway with frontdesk-sim and the demo"
      echo "   (targets: memory under the gateway's budget, a few MB of logs a minute, the registered"
      echo "   device answered within a second, the gateway still running)"
      read -r gport dport rport < <(python3 -c 'import socket
ss=[socket.socket() for _ in range(3)]
[s.bind(("127.0.0.1",0)) for s in ss]
print(*[s.getsockname()[1] for s in ss])')
      build/bin/gateway_attacks --bin build/bin --demo examples/demo \
        --port "$gport" --discovery-port "$dport" --relay-port "$rport" ;;
    backupkeeper)
      echo "== backupkeeper: 200 plans idle for 60 s (CPU, connections), 50 plans due within a minute"
      build/bin/bench_backupkeeper ;;
    shoplink)
      echo "== shoplink store: 10,000 online orders of 5 lines stored and loaded, against a bare loop"
      build/bin/bench_shoplink_store
      echo "== order manager: 100,000 stored orders searched by a phone fragment and by a date, against a"
      echo "   bare loop (target: at most 1.5x)"
      build/bin/bench_shoplink_order_search ;;
    answers)
      echo "== platform answers: ParseAnswer from 256 KiB to the 8 MiB limit, a list of empty objects and"
      echo "   a list of zeros (target: the time per MiB about the same at every size)"
      build/bin/bench_shoplink_answers ;;
    dishgrid)
      echo "== dish window: the grid of a 2,000-dish category of a 20,000-dish store, pictures on disk,"
      echo "   against the same SELECT stepped by a bare loop plus one stat per picture (target: at most 2)"
      build/bin/bench_shoplink_dish_grid ;;
    shoplink_attacks)
      echo "== four attacks of a hostile platform on shoplink, each on a fresh copy of the demo with"
      echo "   platform-sim and frontdesk-sim (targets: memory bounded, a few MB of logs a minute, the"
      echo "   well-behaved order, bill and payment handled, WM_CLOSE ends it within a second or two;"
      echo "   8: every payment on its own table, cash_post_cash only when settled, a refusal sent once)"
      build/bin/shoplink_attacks --seconds 20 ;;
    online)
      echo "== online bridge: 500 orders, 200 bill requests, 200 payments at platform-sim failing 10% of"
      echo "   calls, shoplink killed (SIGKILL) and restarted twice (targets: every order in frontdesk-sim's"
      echo "   book exactly once, every payment settled once, every bill delivered; the drain time)"
      build/bin/shoplink_reliability --orders 500 --bills 200 --payments 200 --fail-rate 0.1 --kills 2 ;;
    radiohub)
      echo "== radiohub: 8 stations x 5 handsets on pseudo-terminals; idle CPU, then answer latency"
      build/bin/bench_radiohub --radiohub build/bin/radiohub --idle-seconds 10 --requests 200 ;;
    radiohub_attacks)
      echo "== radiohub: a flood of message notices while the front desk is stopped (targets: the"
      echo "   handset's answer arrives, memory flat, a few lines of status output, radiohub running)"
      build/bin/radiohub_attacks --bin build/bin --demo examples/demo \
        --notice-port "${RADIOHUB_NOTICE_PORT:-16701}" ;;
    radiohub_download)
      echo "== radiohub download: 2,000 dishes to 10 handsets on one station through handset-sim; the"
      echo "   wire's bytes and turns per record at 19,200 baud against radiohub's own time per record"
      echo "   (target: at most 5%)"
      build/bin/bench_radiohub_download --radiohub build/bin/radiohub --dishes 2000 --handsets 10 ;;
    ordering)
      echo "== ordering: 16 devices x 200 orders of 5 lines through frontdesk-sim, 10% sent again as"
      echo "   after a time-out (targets: the front desk's book holds exactly the accepted lines, the"
      echo "   registry's counters right, the gateway's memory flat)"
      build/bin/ordering_load --bin build/bin --demo examples/demo --devices 16 --orders 200 --resend 10 ;;
    tablet)
      echo "== a tablet's first start: 2,000 dishes and 2,000 pictures of 50 KB, then a 20 MB download"
      build/bin/bench_tablet_start ;;
    pictures)
      echo "== pictures: waiterhub-admin pictures import of 500 photos of 3000x2000 against a plain"
      echo "   one-thread loop of the same Qt work (targets: at most 0.65x its time, peak memory at"
      echo "   most four decoded photos)"
      build/bin/bench_picture_import --admin build/bin/waiterhub-admin ;;
    billquery)
      echo "== bill query: the bill reader on a bill of 200 dish lines against reading its R-file, then"
      echo "   the deskdetail round trip of a table of 200 lines through waiterhub and frontdesk-sim"
      build/bin/bench_bill_query --bin build/bin --demo examples/demo --runs 300 --trips 30 ;;
    quickcode)
      echo "== quick codes (速查码) of 20,000 dish names (target: at least 5 million characters a second)"
      build/bin/bench_quick_code ;;
    *) echo "unknown benchmark: $w" >&2; exit 2 ;;
  esac
done
