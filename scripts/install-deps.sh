#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the simulator
# need, when any of them is missing. Runs apt-get as root directly, else with sudo.
set -euo pipefail

packages=(
  # build
  cmake g++ pkg-config libgtest-dev libbenchmark-dev libpng-dev
  # window
  freeglut3-dev libglew-dev libglu1-mesa-dev libgl1-mesa-dev libgl1-mesa-dri libx11-dev libxi-dev
  # the text font of the operator screen (its generator reads it)
  console-data
  # window tests: a virtual X server, key presses and window captures, a
  # tracer of the files the program opens, a real window manager
  xvfb xauth xdotool x11-apps x11-utils libxtst-dev strace openbox
  # the window tests count what the simulator holds on the X server
  libxres-dev
  # fuzzing of the data-file reader
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
