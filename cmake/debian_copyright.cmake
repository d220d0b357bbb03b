# Writes Debian's machine-readable copyright file (copyright-format 1.0)
# from LICENSE, so that the licence text and its holder live in one file:
#   cmake -DLICENSE=FILE -DUPSTREAM_NAME=NAME -DOUTPUT=FILE -P debian_copyright.cmake
foreach(var LICENSE UPSTREAM_NAME OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "debian_copyright.cmake: -D${var}=... is needed")
  endif()
endforeach()

file(READ "${LICENSE}" text)
string(REPLACE "\r" "" text "${text}")
# The stanza says "License: MIT"; a LICENSE that no longer is the MIT
# licence must not go out under that name.
if(NOT text MATCHES "^MIT License\n")
  message(FATAL_ERROR "${LICENSE} does not begin with \"MIT License\"")
endif()
if(NOT text MATCHES "\nCopyright \\(c\\) ([^\n]+)\n+(.*[^\n])\n*$")
  message(FATAL_ERROR "${LICENSE} has no \"Copyright (c) YEAR HOLDER\" line followed by the licence text")
endif()
set(holder "${CMAKE_MATCH_1}")
set(body "${CMAKE_MATCH_2}")

# In the file's format every line of the text is indented by one blank and
# an empty line is written as " .".
string(REPLACE "\n" "\n " body " ${body}")
string(REGEX REPLACE "\n \n" "\n .\n" body "${body}")
string(REGEX REPLACE "\n \n" "\n .\n" body "${body}")

file(WRITE "${OUTPUT}" "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${UPSTREAM_NAME}

Files: *
Copyright: ${holder}
License: MIT
${body}
")
