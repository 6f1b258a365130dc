#!/usr/bin/env bash
# Builds Pelora and runs every test: once on SQLite, once on a private
# PostgreSQL server started here on a free loopback port and stopped after.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${PELORA_BUILD_DIR:-$here/build}
PELORA_WITH_TEST_SERVER=1 "$here/scripts/setup.sh"

pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[[ -x $pgbin/initdb ]] || { echo "test: no PostgreSQL server found" >&2; exit 1; }

pgdir=$(mktemp -d /tmp/pelora-pg.XXXXXX)
as_pg=()
if [[ $(id -u) -eq 0 ]]; then
  # The server refuses to run as root.
  chown postgres "$pgdir"
  as_pg=(runuser -u postgres --)
fi
stop_server() {
  "${as_pg[@]}" "$pgbin/pg_ctl" -D "$pgdir/data" -m fast stop >/dev/null 2>&1 || true
  rm -rf "$pgdir"
}
trap stop_server EXIT

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
port=""
for _ in $(seq 1 50); do
  candidate=$((20000 + RANDOM % 40000))
  if ! port_in_use "$candidate"; then port=$candidate; break; fi
done
[[ -n $port ]] || { echo "test: no free port" >&2; exit 1; }

"${as_pg[@]}" "$pgbin/initdb" -D "$pgdir/data" -A trust -U pelora -E UTF8 --locale=C.UTF-8 >/dev/null
"${as_pg[@]}" "$pgbin/pg_ctl" -D "$pgdir/data" -l "$pgdir/server.log" \
  -o "-p $port -k $pgdir -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" -w start >/dev/null
echo "test: PostgreSQL on 127.0.0.1:$port"

export PELORA_TEST_PGHOST=127.0.0.1 PELORA_TEST_PGPORT=$port
cd "$build"
# The PostgreSQL runs of the window tests spend much of their time waiting
# for the server (a new server process per connection, a round trip per
# statement), so twice as many tests as cores keep the cores busy. A -j
# given as an argument wins.
ctest --output-on-failure -j"$((2 * $(nproc)))" "$@"
