#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent: it
# asks apt only for what is missing.
set -euo pipefail

packages=(
  cmake g++ pkg-config
  libbullet-dev libsqlite3-dev libspdlog-dev libfmt-dev nlohmann-json3-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libstb-dev fonts-dejavu-core
  libpugixml-dev libcurl4-openssl-dev
  xvfb xauth libgl1-mesa-dri
  clang-14 libfuzzer-14-dev libclang-rt-14-dev
  libcpp-httplib-dev libjpeg-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo_cmd=(); else sudo_cmd=(sudo); fi
echo "installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
