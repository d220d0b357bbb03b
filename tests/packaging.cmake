# What servisy installs and packages: the install tree, the Debian package
# and the manual page, each its own ctest case. Included from
# tests/CMakeLists.txt.
set(SERVISY_PACKAGING_TEST "${CMAKE_SOURCE_DIR}/tests/packaging_test.sh")

add_test(NAME Packaging.install
  COMMAND bash "${SERVISY_PACKAGING_TEST}" install
    "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}" "$<TARGET_FILE:servisy>"
    "${SERVISY_INSTALL_BINDIR}" "${CMAKE_INSTALL_MANDIR}" "${CMAKE_INSTALL_DOCDIR}"
    "${CMAKE_INSTALL_DATADIR}")
# Builds a Release tree of its own in a temporary directory, so that the
# package holds neither sanitizers nor this tree's options.
add_test(NAME Packaging.deb
  COMMAND bash "${SERVISY_PACKAGING_TEST}" deb
    "${CMAKE_SOURCE_DIR}" "${servisy_VERSION}" "${CMAKE_CXX_COMPILER}")
add_test(NAME Packaging.container
  COMMAND bash "${SERVISY_PACKAGING_TEST}" container "${CMAKE_SOURCE_DIR}")
add_test(NAME Packaging.manpage
  COMMAND bash "${SERVISY_PACKAGING_TEST}" manpage "${CMAKE_SOURCE_DIR}")

set_tests_properties(Packaging.install Packaging.deb Packaging.manpage Packaging.container
  PROPERTIES TIMEOUT 120 LABELS packaging)
# A Release build of its own: minutes on a slow, loaded machine.
set_tests_properties(Packaging.deb PROPERTIES TIMEOUT 600)
