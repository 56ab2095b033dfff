#!/usr/bin/env bash
# Builds the two libraries that the Windows plugin links statically, GLEW and
# Boost.Program_options, from Debian's own source packages with the same
# mingw-w64 compiler as the plugin, into PREFIX:
#
#   scripts/windows-deps.sh PREFIX
#
# PREFIX then holds include/ (GL/glew.h; boost/ is the machine's Boost
# headers, which match the source package), lib/libglew32s.a,
# lib/libboost_program_options.a and CMake package files for
# find_package(GLEW) and find_package(Boost COMPONENTS program_options).
# Debian ships no mingw builds of either. It also holds include/nlohmann, the
# machine's nlohmann-json headers, with that package's own CMake files for
# find_package(nlohmann_json). A second run finds its stamp and only renews
# the nlohmann-json part; cmake/mingw-w64.cmake runs this when configuring.
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 PREFIX" >&2; exit 2; }
mkdir -p "$1"
prefix=$(cd "$1" && pwd)
stamp=$prefix/.complete

# nlohmann-json is headers alone, the same for every target, so nothing is
# built: the cross build cannot be given /usr/include itself, whose C library
# headers would hide mingw's. Debian's CMake files find the headers relative
# to themselves, so copied into PREFIX they point at include/ here. Renewed
# on every run: a prefix made before the ISF reader needs it as well, and
# the files follow the installed package.
link_json_headers() {
  local headers=/usr/include/nlohmann config
  [ -f "$headers/json.hpp" ] || { echo "windows-deps: no nlohmann-json headers in $headers; run scripts/setup.sh" >&2; exit 1; }
  config=$(dpkg-query -L nlohmann-json3-dev 2>/dev/null | grep '/nlohmann_jsonConfig\.cmake$' || true)
  [ -n "$config" ] || { echo "windows-deps: nlohmann-json3-dev has no CMake files here; run scripts/setup.sh" >&2; exit 1; }
  config=$(dirname "$config")
  mkdir -p "$prefix/include" "$prefix/${config#/usr/}"
  ln -sfn "$headers" "$prefix/include/nlohmann"
  cp "$config/"*.cmake "$prefix/${config#/usr/}/"
}
if [ -f "$stamp" ]; then
  link_json_headers
  exit 0
fi

cc=x86_64-w64-mingw32-gcc-posix
cxx=x86_64-w64-mingw32-g++-posix
ar=x86_64-w64-mingw32-ar
for tool in "$cc" "$cxx" "$ar" apt-get dpkg-query tar xz; do
  command -v "$tool" >/dev/null || { echo "windows-deps: $tool not found; run scripts/test-windows.sh, which installs the cross compiler and what unpacking needs" >&2; exit 1; }
done

# The source versions that match what the Linux build uses: the same Boost
# release as the installed headers, the same GLEW as libglew-dev.
source_of() { dpkg-query -W -f='${source:Package}=${source:Version}' "$1"; }
boost_headers=/usr/include/boost
[ -f "$boost_headers/version.hpp" ] || { echo "windows-deps: no Boost headers in $boost_headers; run scripts/setup.sh" >&2; exit 1; }
boost_source=$(source_of "$(dpkg-query -S "$boost_headers/version.hpp" | cut -d: -f1)")
glew_source=$(source_of libglew-dev)

# apt with a sources list and state of its own: a deb-src entry for the
# archive that the machine's own sources name, leaving /etc/apt alone.
apt_root=$prefix/apt
mkdir -p "$apt_root/lists/partial" "$apt_root/cache/archives/partial" "$apt_root/sources.d"
machine_sources=/etc/apt/sources.list.d/debian.sources
field() {  # first value of a deb822 field in the machine's first stanza
  awk -v key="$1:" '$1 == key { print $2; exit }' "$machine_sources" 2>/dev/null || true
}
uri=$(field URIs); suite=$(field Suites); keyring=$(field Signed-By)
uri=${uri:-http://deb.debian.org/debian}
suite=${suite:-bookworm}
keyring=${keyring:-/usr/share/keyrings/debian-archive-keyring.gpg}
echo "deb-src [signed-by=$keyring] $uri $suite main" >"$apt_root/sources.list"
apt_options=(
  -o Dir::Etc::SourceList="$apt_root/sources.list"
  -o Dir::Etc::SourceParts="$apt_root/sources.d"
  -o Dir::State::Lists="$apt_root/lists"
  -o Dir::Cache="$apt_root/cache"
  -o APT::Sandbox::User=root
  -o Debug::NoLocking=1
)
downloads=$prefix/src/downloads
mkdir -p "$downloads"
glew_package=${glew_source%%=*}
boost_package=${boost_source%%=*}
if ! ls "$downloads/${glew_package}_"*.dsc "$downloads/${boost_package}_"*.dsc >/dev/null 2>&1; then
  echo "windows-deps: fetching the source packages $glew_source and $boost_source"
  apt-get "${apt_options[@]}" -qq update
  fetch() {  # the exact version, or the archive's current one of the same package
    (cd "$downloads" && { apt-get "${apt_options[@]}" -qq source --download-only "$1" ||
                          apt-get "${apt_options[@]}" -qq source --download-only "${1%%=*}"; })
  }
  fetch "$glew_source"
  fetch "$boost_source"
fi

# Only the files that are built are unpacked: the Boost tarball is large.
# None of the two packages' Debian patches touches them (Boost's one for
# Program_options changes a header, and the installed header has it).
unpack() {  # tarball-glob destination member-patterns...
  local tarball
  tarball=$(ls "$downloads"/$1 | head -n 1)
  mkdir -p "$2"
  tar -xf "$tarball" -C "$2" --strip-components=1 --wildcards "${@:3}"
}
work=$prefix/src
rm -rf "$work/glew" "$work/boost" "$prefix/include" "$prefix/lib"
unpack "${glew_package}_*.orig.tar.*" "$work/glew" '*/include/GL/*.h' '*/src/glew.c'
unpack "${boost_package}_*.orig.tar.*" "$work/boost" '*/libs/program_options/src/*.cpp'

mkdir -p "$prefix/include/GL" "$prefix/lib" "$work/obj/glew" "$work/obj/boost"
cp "$work/glew/include/GL/"*.h "$prefix/include/GL/"
ln -s "$boost_headers" "$prefix/include/boost"

flags=(-O2 -g0 -I"$prefix/include")
jobs=$(nproc)

echo "windows-deps: building GLEW"
"$cc" "${flags[@]}" -DGLEW_STATIC -c "$work/glew/src/glew.c" -o "$work/obj/glew/glew.o"
"$ar" rcs "$prefix/lib/libglew32s.a" "$work/obj/glew/glew.o"

echo "windows-deps: building Boost.Program_options"
export cxx work
printf '%s\n' "$work/boost/libs/program_options/src/"*.cpp |
  xargs -P "$jobs" -I{} sh -c '"$cxx" "$@" -c "{}" -o "$work/obj/boost/$(basename "{}" .cpp).o"' _ \
    "${flags[@]}" -std=c++20 -DBOOST_ALL_NO_LIB -DBOOST_BIND_GLOBAL_PLACEHOLDERS
"$ar" rcs "$prefix/lib/libboost_program_options.a" "$work/obj/boost/"*.o

boost_version=$(sed -n 's/^#define BOOST_LIB_VERSION "\([0-9]*\)_\([0-9]*\)"/\1.\2.0/p' "$boost_headers/version.hpp")
glew_version=${glew_source##*=}
glew_version=${glew_version%%-*}

# CMake package files, so that the project's find_package calls work
# unchanged. Paths are relative to the files themselves.
mkdir -p "$prefix/lib/cmake/GLEW" "$prefix/lib/cmake/Boost-$boost_version"
cat >"$prefix/lib/cmake/GLEW/GLEWConfig.cmake" <<EOF
# GLEW $glew_version for mingw-w64, static (scripts/windows-deps.sh).
get_filename_component(_glew_prefix "\${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
set(GLEW_VERSION $glew_version)
if(NOT TARGET GLEW::glew_s)
  add_library(GLEW::glew_s STATIC IMPORTED)
  set_target_properties(GLEW::glew_s PROPERTIES
    IMPORTED_CONFIGURATIONS RELEASE
    IMPORTED_LOCATION "\${_glew_prefix}/lib/libglew32s.a"
    IMPORTED_LOCATION_RELEASE "\${_glew_prefix}/lib/libglew32s.a"
    INTERFACE_INCLUDE_DIRECTORIES "\${_glew_prefix}/include"
    INTERFACE_COMPILE_DEFINITIONS GLEW_STATIC
    INTERFACE_LINK_LIBRARIES opengl32)
  add_library(GLEW::GLEW ALIAS GLEW::glew_s)
endif()
EOF
cat >"$prefix/lib/cmake/GLEW/GLEWConfigVersion.cmake" <<EOF
set(PACKAGE_VERSION $glew_version)
if(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)
  set(PACKAGE_VERSION_COMPATIBLE FALSE)
else()
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
endif()
EOF
cat >"$prefix/lib/cmake/Boost-$boost_version/BoostConfig.cmake" <<EOF
# Boost $boost_version for mingw-w64: the headers and a static
# Boost.Program_options (scripts/windows-deps.sh). No other library is built.
get_filename_component(_boost_prefix "\${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
set(Boost_VERSION $boost_version)
set(Boost_INCLUDE_DIRS "\${_boost_prefix}/include")
if(NOT TARGET Boost::headers)
  add_library(Boost::headers INTERFACE IMPORTED)
  set_target_properties(Boost::headers PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "\${_boost_prefix}/include"
    INTERFACE_COMPILE_DEFINITIONS BOOST_ALL_NO_LIB)
  add_library(Boost::boost ALIAS Boost::headers)
  add_library(Boost::program_options STATIC IMPORTED)
  set_target_properties(Boost::program_options PROPERTIES
    IMPORTED_CONFIGURATIONS RELEASE
    IMPORTED_LOCATION "\${_boost_prefix}/lib/libboost_program_options.a"
    IMPORTED_LOCATION_RELEASE "\${_boost_prefix}/lib/libboost_program_options.a"
    INTERFACE_LINK_LIBRARIES Boost::headers)
endif()
set(Boost_LIBRARIES)
foreach(_boost_component IN LISTS Boost_FIND_COMPONENTS)
  if(_boost_component STREQUAL "program_options" OR _boost_component STREQUAL "headers")
    set(Boost_\${_boost_component}_FOUND TRUE)
    string(TOUPPER \${_boost_component} _boost_upper)
    set(Boost_\${_boost_upper}_FOUND TRUE)
    if(_boost_component STREQUAL "program_options")
      list(APPEND Boost_LIBRARIES Boost::program_options)
      set(Boost_PROGRAM_OPTIONS_LIBRARY Boost::program_options)
    endif()
  else()
    set(Boost_\${_boost_component}_FOUND FALSE)
    if(Boost_FIND_REQUIRED_\${_boost_component})
      set(Boost_FOUND FALSE)
      set(Boost_NOT_FOUND_MESSAGE "only Boost.Program_options is built for Windows (scripts/windows-deps.sh), not \${_boost_component}")
    endif()
  endif()
endforeach()
EOF
cat >"$prefix/lib/cmake/Boost-$boost_version/BoostConfigVersion.cmake" <<EOF
set(PACKAGE_VERSION $boost_version)
if(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)
  set(PACKAGE_VERSION_COMPATIBLE FALSE)
else()
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
  if(PACKAGE_FIND_VERSION VERSION_EQUAL PACKAGE_VERSION)
    set(PACKAGE_VERSION_EXACT TRUE)
  endif()
endif()
EOF

link_json_headers
touch "$stamp"
echo "windows-deps: GLEW $glew_version, Boost.Program_options $boost_version and the nlohmann-json headers ready in $prefix"
