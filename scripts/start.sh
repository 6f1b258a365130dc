#!/usr/bin/env bash
# Builds Pelora and starts it. On the first run it creates an SQLite
# database and connect.ini beside the program; the administrator's initial
# password is asked for then (or taken from PELORA_ADMIN_PASSWORD).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${PELORA_BUILD_DIR:-$here/build}
"$here/scripts/setup.sh"

bin=$build/bin
if [[ ! -f $bin/connect.ini ]]; then
  if [[ ! -f $bin/pelora.db ]]; then
    "$bin/pelora-setupdb" "Driver=SQLite;Database=pelora.db"
  fi
  printf 'Driver=SQLite;Database=pelora.db\n' > "$bin/connect.ini"
  echo "start: wrote $bin/connect.ini"
fi
# Large record sets fill faster with transparent huge pages behind malloc.
export GLIBC_TUNABLES=${GLIBC_TUNABLES:-glibc.malloc.hugetlb=1}
exec "$bin/pelora" "$@"
