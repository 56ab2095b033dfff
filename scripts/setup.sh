#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent: when everything is present it returns without touching apt.
# Works as root (CI) and through sudo for a normal user.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  file                           # CPack finds the .deb's libraries with it (dpkg-shlibdeps)
  libboost-program-options-dev   # configuration file and command lines
  libglew-dev                    # OpenGL entry points beyond 1.1
  libgl-dev libglu1-mesa-dev     # OpenGL and gluErrorString
  libegl-dev libegl-mesa0 libgl1-mesa-dri   # headless Mesa (llvmpipe)
  libstb-dev                     # image reading and writing in the host
  libsdl2-dev                    # message boxes, loaded at run time
  libgtest-dev libbenchmark-dev valgrind
  xvfb xdotool x11-utils imagemagick tesseract-ocr   # dialog and GLX tests
  twm                            # title bars for the alert dialog test
  clang-14 libclang-rt-14-dev    # libFuzzer and its sanitizers (scripts/fuzz.sh)
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
