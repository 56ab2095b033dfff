#!/usr/bin/env bash
# Installs the Debian packages a job needs, on a minimal Debian 12 as much as
# on a developer's machine:
#
#   scripts/setup.sh            what the plugin, the example pack and ffgl-host need to build and run
#   scripts/setup.sh --tests    that, and what the tests, sanitizers, fuzzers and benchmarks add
#
# (scripts/test-windows.sh adds the cross compiler and Wine.) Idempotent: when
# everything is present it returns without touching apt. Works as root (CI)
# and through sudo for a normal user.
set -euo pipefail

main_packages=(
  build-essential cmake pkg-config
  file                           # CPack finds the .deb's libraries with it (dpkg-shlibdeps)
  libboost-program-options-dev   # configuration file and command lines
  libglew-dev                    # OpenGL entry points beyond 1.1
  libgl-dev                      # OpenGL
  libegl-dev libegl-mesa0 libgl1-mesa-dri   # headless Mesa (llvmpipe)
  libstb-dev                     # image reading and writing in the host, and the images ISF files import
  libpng-dev                     # PNG sequences written a row at a time
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev   # video in and out of ffgl-host render
  libsdl2-dev                    # message boxes (loaded at run time) and the preview window
  nlohmann-json3-dev             # the JSON header of ISF files
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev   # the GStreamer elements (gst/), on GStreamer's GL library
  gstreamer1.0-gl gstreamer1.0-plugins-base gstreamer1.0-tools   # glupload and the other elements around them, gst-launch-1.0
  help2man                       # ffgl-host's manual page, made of its --help at build time
)
test_packages=(
  libgtest-dev libgmock-dev      # the suites
  libbenchmark-dev valgrind      # bench/ and its instruction counts
  ffmpeg                         # the render tests' videos, and the encoding benchmark's reference
  xvfb xauth                     # X displays for the GLX and dialog tests
  xfonts-base                    # SDL's X11 message box draws with core fonts
  twm                            # a window manager, so dialogs get title bars
  xdotool x11-utils imagemagick tesseract-ocr   # finding, reading and dismissing dialogs
  clang-14 libclang-rt-14-dev    # libFuzzer and its sanitizers (scripts/fuzz.sh)
  clang-tidy-14                  # the naming check (scripts/check-names.sh)
  xz-utils                       # unpacking the Windows build's source packages
  lintian                        # the Debian package's test runs it on the package
)

packages=("${main_packages[@]}")
case "${1:-}" in
  "") ;;
  --tests) packages+=("${test_packages[@]}") ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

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
