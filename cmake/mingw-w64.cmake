# Cross-compiling for Windows with Debian's mingw-w64 (make windows): 64-bit,
# or 32-bit with -DSERVISY_WINDOWS_ARCH=i686.
set(CMAKE_SYSTEM_NAME Windows)
if(NOT SERVISY_WINDOWS_ARCH)
  set(SERVISY_WINDOWS_ARCH x86_64)
endif()
set(CMAKE_SYSTEM_PROCESSOR ${SERVISY_WINDOWS_ARCH})
set(CMAKE_CXX_COMPILER ${SERVISY_WINDOWS_ARCH}-w64-mingw32-g++)
set(CMAKE_RC_COMPILER ${SERVISY_WINDOWS_ARCH}-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${SERVISY_WINDOWS_ARCH}-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# One executable with nothing beside it: the C and C++ runtimes linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
