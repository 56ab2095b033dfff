# Warnings, per target: every target this project defines gets them, and CI
# (SHADEWEAVER_WARNINGS_AS_ERRORS, which scripts/build.sh turns on when CI is
# set) fails on any. Targets of third-party sources built here, such as
# GoogleTest for the Windows tests, are left as their authors set them.
option(SHADEWEAVER_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

function(shadeweaver_target_warnings pTarget)
  get_target_property(type ${pTarget} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
    return()
  endif()
  target_compile_options(${pTarget} PRIVATE -Wall -Wextra)
  if(SHADEWEAVER_WARNINGS_AS_ERRORS)
    target_compile_options(${pTarget} PRIVATE -Werror)
  endif()
endfunction()

# Every target defined in pDirectory and below it.
function(shadeweaver_warnings_below pDirectory)
  get_property(targets DIRECTORY ${pDirectory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    shadeweaver_target_warnings(${target})
  endforeach()
  get_property(subdirectories DIRECTORY ${pDirectory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    if(NOT subdirectory MATCHES "googletest")
      shadeweaver_warnings_below(${subdirectory})
    endif()
  endforeach()
endfunction()
