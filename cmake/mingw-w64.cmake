# Cross build of the 64-bit Windows DLL with mingw-w64 on Debian:
#
#   cmake --preset windows && cmake --build --preset windows
#
# The posix thread model of the compiler is used, for the project and for the
# libraries it links; libgcc and libstdc++ are linked statically, so the DLL
# needs nothing beyond what every Windows system has. GLEW and
# Boost.Program_options have no mingw build in Debian: scripts/windows-deps.sh
# builds them from their source packages into SHADEWEAVER_WINDOWS_DEPS (by
# default deps/ in the build folder) the first time the project is
# configured, and find_package finds them there. The ISF reader's
# nlohmann-json, headers alone, is linked there from the machine's package.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SHADEWEAVER_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SHADEWEAVER_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SHADEWEAVER_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${SHADEWEAVER_MINGW_TRIPLET}-windres)

# -static makes winpthread, which the posix libstdc++ uses, a part of each
# binary as well; system DLLs are still imported.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests run the Windows programs through Wine, by way of wine-run.sh, which
# starts a program again when Wine failed to start it at all.
find_program(SHADEWEAVER_WINE wine)
if(SHADEWEAVER_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${SHADEWEAVER_WINE})
endif()

# This file is read again for every check CMake compiles; only the project's
# own configuration builds the dependencies.
get_property(_shadeweaver_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT _shadeweaver_in_try_compile)
  set(SHADEWEAVER_WINDOWS_DEPS ${CMAKE_BINARY_DIR}/deps CACHE PATH
      "Where GLEW and Boost.Program_options for Windows are built")
  execute_process(
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/windows-deps.sh ${SHADEWEAVER_WINDOWS_DEPS}
    RESULT_VARIABLE _shadeweaver_deps_result)
  if(NOT _shadeweaver_deps_result EQUAL 0)
    message(FATAL_ERROR "Building GLEW and Boost.Program_options for Windows failed "
                        "(scripts/windows-deps.sh ${SHADEWEAVER_WINDOWS_DEPS}); see its output above")
  endif()
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${SHADEWEAVER_MINGW_TRIPLET} ${SHADEWEAVER_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
