# Makes the Debian package of the build tree BINARY_DIR into PACKAGE_DIR,
# emptied first, so that the tests never read a package of an earlier run:
#   cmake -D PACKAGE_DIR=... -D CPACK_COMMAND=... -D BINARY_DIR=... -P MakeDebPackage.cmake
file(REMOVE_RECURSE "${PACKAGE_DIR}")
execute_process(
  COMMAND "${CPACK_COMMAND}" --config "${BINARY_DIR}/CPackConfig.cmake" -G DEB -B "${PACKAGE_DIR}"
  WORKING_DIRECTORY "${BINARY_DIR}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack -G DEB failed (${status}) for the build tree ${BINARY_DIR}: see its output above")
endif()
