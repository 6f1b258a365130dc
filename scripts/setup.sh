#!/usr/bin/env bash
# Installs what the build needs (Debian 12), then configures and builds.
# Safe to run again: installs only what is missing, builds only what changed.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${PELORA_BUILD_DIR:-$here/build}

packages=(cmake ninja-build g++ ccache pkg-config
          qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql libgl-dev qt6-translations-l10n
          libsodium-dev libsqlite3-dev fonts-arphic-uming fonts-hanazono fonts-symbola poppler-utils
          libxlsxwriter-dev libshp-dev libcurl4-openssl-dev unzip)
# The test run needs a PostgreSQL server of its own.
if [[ ${PELORA_WITH_TEST_SERVER:-0} == 1 ]]; then
  packages+=(postgresql-15)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
if [[ ! -f $build/build.ninja ]]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -- -j"$(nproc)"
# The report library registers itself for this user, so the program can
# create its controls by name.
"$build/bin/vellium-register" "$build/bin/libVellium.so" >/dev/null
