# What is installed besides the plugin folder (shaders/CMakeLists.txt): the
# host tool and the documents. "cmake --install BUILD --prefix P --strip"
# gives P/lib/ffgl/, P/bin/ffgl-host, P/share/man/man1/ffgl-host.1.gz and
# P/share/doc/shadeweavergl/.
if(TARGET ffgl-host)
  install(TARGETS ffgl-host RUNTIME DESTINATION bin)
  install(FILES ${PROJECT_BINARY_DIR}/man/ffgl-host.1.gz DESTINATION share/man/man1)  # host/CMakeLists.txt
endif()
# The GStreamer elements, in GStreamer's plugin folder below the prefix
# (gst/CMakeLists.txt says which).
if(TARGET gstffgl)
  install(TARGETS gstffgl LIBRARY DESTINATION ${SHADEWEAVER_GST_INSTALL_DIR})
endif()
install(FILES README.md DESTINATION ${SHADEWEAVER_DOC_DIR})
# The README's pages of internals, which it links as docs/NAME.md.
install(DIRECTORY docs/ DESTINATION ${SHADEWEAVER_DOC_DIR}/docs FILES_MATCHING PATTERN "*.md")
# Debian's name for the file of terms: on Linux in Debian's machine-readable
# form (cmake/debian/copyright), with the changelog that a Debian package
# carries, compressed as Debian wants it (gzip -9n: no time stamp); on
# Windows the plain text of COPYRIGHT.
if(WIN32)
  install(FILES COPYRIGHT DESTINATION ${SHADEWEAVER_DOC_DIR} RENAME copyright)
else()
  install(FILES cmake/debian/copyright DESTINATION ${SHADEWEAVER_DOC_DIR})
  find_program(SHADEWEAVER_GZIP gzip REQUIRED)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/debian
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/cmake/debian/changelog ${PROJECT_BINARY_DIR}/debian/changelog
    COMMAND ${SHADEWEAVER_GZIP} -9nf ${PROJECT_BINARY_DIR}/debian/changelog
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog
    VERBATIM)
  add_custom_target(shadeweaver-changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.gz DESTINATION ${SHADEWEAVER_DOC_DIR})
endif()
install(FILES examples/sample.png DESTINATION ${SHADEWEAVER_DOC_DIR}/examples)
