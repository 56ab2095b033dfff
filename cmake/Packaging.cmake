# Packages of the installed layout through CPack: a Debian package on Linux
# (cpack -G DEB), a zip of the same tree in a Windows build (cpack -G ZIP).
# Binaries are stripped as with "cmake --install --strip"; scripts/package.sh
# and "scripts/package.sh windows" make both from Release trees.
set(CPACK_PACKAGE_NAME shadeweavergl)
set(CPACK_PACKAGE_VENDOR "ShadeWeaverGL developers")
set(CPACK_PACKAGE_CONTACT "ShadeWeaverGL developers <dev@shadeweaver.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "FreeFrame GL plugin that runs GLSL shaders, with a headless host")
# Lines of at most 80 characters, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
  "ShadeWeaverGL is a FreeFrame GL 1.5 video-effect plugin that compiles the\n"
  "GLSL shaders its INI file lists and draws the host's input through them.\n"
  "Every copy of the library under another name is a plugin of its own. The\n"
  "package installs the library and the example pack of effects in\n"
  "/usr/lib/ffgl, and ffgl-host, a headless host that renders images through a\n"
  "plugin, checks a shader pack and measures frame rates.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)   # shadeweavergl_<version>_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)    # appended to the Depends below
# Not linked, so dpkg-shlibdeps cannot see them: ffgl-host's surfaceless EGL
# context needs Mesa's software driver (llvmpipe) on a machine without a
# GPU, and the plugin loads SDL2 for its message boxes when it shows one.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsdl2-2.0-0")
# The GStreamer elements (gst/) link GStreamer's libraries, which
# dpkg-shlibdeps finds; the GL elements a pipeline puts around them
# (glupload, gldownload, glimagesink) are in a package of their own.
if(TARGET gstffgl)
  string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", gstreamer1.0-gl")
endif()
# No maintainer scripts: the ldconfig calls CPack adds are taken out again.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/WithoutLdconfig.cmake)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-windows-x64)
else()
  set(CPACK_GENERATOR DEB)
endif()
include(CPack)
