#!/usr/bin/env bash
# Installs the Debian packages the build needs (the window's GLFW, ImGui, GL and font, Xvfb with Mesa
# for its tests, and rsvg-convert for the snapshot's), when any is missing. Safe to run again.
set -euo pipefail
packages=(cmake g++ make libgtest-dev libbenchmark-dev libtinyobjloader-dev libstb-dev libcli11-dev nlohmann-json3-dev
  libglfw3-dev libimgui-dev libgl-dev fonts-dejavu-core xvfb xauth libgl1-mesa-dri librsvg2-bin)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
