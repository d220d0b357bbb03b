# Read by cpack once for each generator it runs.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_SERVISY_INSTALL_BINDIR STREQUAL "games")
  # A Debian game belongs in /usr/games; a package with it elsewhere would
  # quietly go against the policy, so none is made.
  message(FATAL_ERROR
    "servisy: the Debian package needs the program in /usr/games, but this tree "
    "installs it in ${CPACK_SERVISY_INSTALL_BINDIR}. Configure with "
    "-DSERVISY_INSTALL_BINDIR=games (as `make deb` does) and run cpack again.")
endif()
