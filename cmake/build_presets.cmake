# Configures and builds presets of CMakePresets.json, as a test's fixture
# does before the tests that run what they build:
#
#   cmake -DPRESETS="windows;windows32" -P cmake/build_presets.cmake
#
# The site's preset is configured through emcmake, as `make web` does.
cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
get_filename_component(source "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
foreach(preset IN LISTS PRESETS)
  set(configure "${CMAKE_COMMAND}" --preset ${preset})
  if(preset STREQUAL "web")
    list(PREPEND configure emcmake)
  endif()
  execute_process(COMMAND ${configure} WORKING_DIRECTORY "${source}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${CMAKE_COMMAND}" --build --preset ${preset} -j ${jobs}
    WORKING_DIRECTORY "${source}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
