# Run by cpack once it has made the Debian package (CPACK_POST_BUILD_SCRIPTS,
# cmake/Packaging.cmake). CPack's Debian generator gives any package with a
# shared object below /usr/lib a postinst and a postrm that run ldconfig, and
# offers no setting against it. The copies in /usr/lib/ffgl are plugins that
# hosts load by path, never through the loader's library path, so the
# package is made again from its own contents without those two scripts.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${package}.contents")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb --raw-extract "${package}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE "${tree}/DEBIAN/postinst" "${tree}/DEBIAN/postrm")
  execute_process(COMMAND dpkg-deb --root-owner-group -Zxz --build "${tree}" "${package}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
