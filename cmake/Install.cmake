# What is installed besides the plugin folder (shaders/CMakeLists.txt): the
# host tool and the documents. "cmake --install BUILD --prefix P --strip"
# gives P/lib/ffgl/, P/bin/ffgl-host and P/share/doc/shadeweavergl/.
if(TARGET ffgl-host)
  install(TARGETS ffgl-host RUNTIME DESTINATION bin)
endif()
install(FILES README.md DESTINATION ${SHADEWEAVER_DOC_DIR})
# Debian's name for the file of terms; on Windows it is a text file too.
install(FILES COPYRIGHT DESTINATION ${SHADEWEAVER_DOC_DIR} RENAME copyright)
install(FILES examples/sample.png DESTINATION ${SHADEWEAVER_DOC_DIR}/examples)
