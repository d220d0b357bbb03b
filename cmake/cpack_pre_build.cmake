# Run by cpack on the staging tree before it is packed. The tree's
# directories were made under the builder's umask; a package wants them
# 0755 on every machine, as Debian's own builds (umask 022) give them.
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(path IN LISTS staged)
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    file(CHMOD "${path}" PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()

# The program without the compiler's .comment and .note sections, as
# Debian's dh_strip leaves it (cpack's own strip keeps them).
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/games/servisy" "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/servisy")
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_SERVISY_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
    RESULT_VARIABLE stripped)
  if(NOT stripped EQUAL 0)
    message(FATAL_ERROR "could not strip ${program}")
  endif()
endforeach()
