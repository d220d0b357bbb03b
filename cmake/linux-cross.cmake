# Cross-compiling for another Linux architecture with Debian's cross
# compilers (make cross): -DSERVISY_CROSS=i686-linux-gnu, s390x-linux-gnu...
# The program is linked statically, so that qemu-user runs it with no
# libraries of that architecture beside it.
set(CMAKE_SYSTEM_NAME Linux)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR "${SERVISY_CROSS}")
set(CMAKE_CXX_COMPILER ${SERVISY_CROSS}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${SERVISY_CROSS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Debian has no libtinfo for the cross compilers: the built-in key forms.
set(SERVISY_TERMINFO OFF CACHE BOOL "")
