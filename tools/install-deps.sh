#!/usr/bin/env bash
# Installs what the build needs on Debian 12, only when something is missing.
set -euo pipefail
pkgs=(g++ clang cmake ninja-build pkg-config ccache libsdl2-dev liblua5.1-0-dev zlib1g-dev libboost-regex-dev
      libssl-dev libgl1-mesa-dev libglu1-mesa-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
      libgtest-dev libgmock-dev libbenchmark-dev python3 gzip
      libfreetype-dev fonts-noto-cjk python3-fonttools
      libavcodec-dev libavformat-dev libavutil-dev libswresample-dev libswscale-dev
      libenet-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi
