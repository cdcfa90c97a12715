#!/usr/bin/env bash
# Installs the Debian packages the game needs (once), then configures and builds a preset.
# Usage: scripts/setup.sh [preset]   (default: default)
set -euo pipefail
cd "$(dirname "$0")/.."
PRESET="${1:-default}"

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libbullet-dev librecast-dev libsdl2-dev libepoxy-dev libsdl2-mixer-dev libimgui-dev fonts-dejavu-core
  libglm-dev nlohmann-json3-dev libfmt-dev libcurl4-openssl-dev libsqlite3-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev zlib1g-dev
  xvfb xauth libgl1-mesa-dri libegl-mesa0 ca-certificates util-linux iproute2
  clang libclang-rt-14-dev lld
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# KERFUZZ_CMAKE_ARGS: extra configure options, e.g. -DKERFUZZ_BENCH=OFF where no benchmark will run.
# shellcheck disable=SC2086
cmake --preset "$PRESET" ${KERFUZZ_CMAKE_ARGS:-} >/dev/null
cmake --build --preset "$PRESET" -j"$(nproc)"
