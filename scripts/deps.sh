#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the game need.
# As root it runs apt-get; otherwise it prints the command to run.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
  libsdl2-dev libopenal-dev libmpg123-dev libmygui-dev libois-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-dejavu-extra libpugixml-dev zlib1g-dev libminizip-dev
  libjpeg-dev libpng-dev libimath-dev libenet-dev nettle-dev glslang-dev glslang-tools spirv-cross
  libspirv-cross-c-shared-dev libgtest-dev libgmock-dev libbenchmark-dev
  libgloox-dev prosody openssl miniupnpd-nftables nftables iproute2
  xvfb xauth libxtst-dev libxdamage-dev libgl1-mesa-dri libgl-dev libegl-dev libopengl-dev mesa-utils
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
