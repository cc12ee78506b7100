#!/usr/bin/env bash
# Starts TarvexFile against emulated equipment on this machine only: a
# controller bus (KMX II and KMX III) on a pseudo-terminal and the File DMS
# with an exchange folder holding an order file. The demo has a data folder of
# its own (build/demo), so a real installation's settings are never touched.
# Closing the window ends the emulators too.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="$PWD/build/bin"
DEMO="$PWD/build/demo"
DATA="$DEMO/PC Tarvex File 3"
EXCHANGE="$DEMO/exchange"
mkdir -p "$EXCHANGE"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

# Orders 4711 and 4712 are in the order file; 9999 is not, so its release is
# refused. The positions stay open after a dispensing (Delete off), so 4711
# and 4712 are granted for the whole run, to the controllers and the LAN unit
# alike. Four orders in turn at three controllers: each controller, KMX III
# included, is granted one time and refused another.
"$BIN/kmxbus" --controller A:2 --controller B:3 --controller C:2 \
  --demo-order 00000004711 --demo-order 00000009999 --demo-order 00000004712 \
  --demo-order 00000004711 \
  --seconds 3600 > "$DEMO/kmxbus.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do
  [ -s "$DEMO/kmxbus.log" ] && break
  sleep 0.1
done
PTY=$(head -n 1 "$DEMO/kmxbus.log")
echo "demo: controller bus on $PTY"

export TARVEX_PROGRAMDATA="$DEMO"
UNIT_PORT=64936
WEB_PORT=8088
"$BIN/tarvex-setup" \
  --set "Administration/Software=0" --set "Administration/Ordercheck=0" \
  --set "Administration/Network=$EXCHANGE/" --set "Administration/EDV=1" \
  --set "Administration/Delete=0" \
  --set "FILE/Order=Orders.txt" --set "FILE/Data=Data.txt" \
  --set "COM/Port=$PTY" --set "COM/Baudrate=9600" --set "COM/Connect=1" \
  --set "COM/Timeout=300" --set "COM/Polling=400" \
  --set "NETWORK/Broadcast=127.0.0.1" --set "NETWORK/Connect=1" \
  --set "NETWORK/UDP=$UNIT_PORT" \
  --set "WEB/Enabled=1" --set "WEB/Address=127.0.0.1" --set "WEB/Port=$WEB_PORT" >/dev/null
# The demo's web user gets a fresh password on every run; it is shown only here.
WEB_PASSWORD=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 16)
printf '%s\n' "$WEB_PASSWORD" | "$BIN/tarvex-setup" --add-web-user demo --role administrator >/dev/null
echo "demo: web interface on http://127.0.0.1:$WEB_PORT/ (user demo, password $WEB_PASSWORD)"

# The products at the points the demonstration uses: controller A (address
# 11) motor and gear oil, B (12) motor oils and brake fluid, C (13) servo oil
# and coolant, with the names a workshop would enter. Only the demo's own
# database is changed.
sqlite3 "$DATA/database/file.db" <<'SQL'
UPDATE T_QUALITY SET Quality = CASE POINT WHEN 1 THEN 11 WHEN 2 THEN 21 WHEN 3 THEN 12 ELSE 22 END WHERE KMX = 11;
UPDATE T_QUALITY SET Quality = CASE POINT WHEN 1 THEN 12 WHEN 2 THEN 13 WHEN 3 THEN 41 ELSE 11 END WHERE KMX = 12;
UPDATE T_QUALITY SET Quality = CASE POINT WHEN 1 THEN 31 WHEN 2 THEN 61 WHEN 3 THEN 11 ELSE 21 END WHERE KMX = 13;
UPDATE T_QUALITYNAME SET Designation = CASE Quality
  WHEN 11 THEN 'Motor 5W-30' WHEN 12 THEN 'Motor 0W-20' WHEN 13 THEN 'Motor 10W-40'
  WHEN 21 THEN 'Gear 75W-90' WHEN 22 THEN 'Gear ATF' WHEN 31 THEN 'Servo oil'
  WHEN 41 THEN 'Brake DOT 4' ELSE 'Coolant G12' END
  WHERE Quality IN (11, 12, 13, 21, 22, 31, 41, 61);
UPDATE T_QUALITYNAME SET Qualityname = Designation WHERE Quality IN (11, 12, 13, 21, 22, 31, 41, 61);
SQL

# One LAN unit on 127.0.0.1 asks for order 4711 and reports a finished
# dispensing of gear oil every 30 s; it ends by itself after ten minutes.
"$BIN/tarvex-unitemu" --port "$UNIT_PORT" --order 4711 --product 21 --repeat 30 --seconds 600 \
  > "$DEMO/unitemu.log" 2>&1 &
pids+=($!)
echo "demo: LAN unit on 127.0.0.1:$UNIT_PORT, telegrams in $DEMO/unitemu.log"

# Record type 01, workshop 0000, order, position 0001, quality 00 (any
# product), 5 litres at most.
"$BIN/orderdrop" "$EXCHANGE" Orders.txt \
  "010000000000047110001000005000" "010000000000047120001000005000"
echo "demo: order file dropped into $EXCHANGE"
echo "demo: data file lines arrive in $EXCHANGE/Data.txt"

cd "$BIN"
if [ -z "${DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  xvfb-run -a ./TarvexFile
else
  ./TarvexFile
fi
