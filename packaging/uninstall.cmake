# SPDX-License-Identifier: MIT
# `cmake --build BUILD --target uninstall`: removes the files that the last
# `cmake --install` of this build put in place, as its install manifest
# lists them, then the folders they leave empty, up to the prefix.
# Set beforehand: XMAS_MANIFEST, XMAS_BINDIR.
if(NOT EXISTS "${XMAS_MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: this build has not been installed (no ${XMAS_MANIFEST})")
endif()
file(STRINGS "${XMAS_MANIFEST}" installed)
# The prefix is where the program went, less its bin folder.
set(prefix "")
foreach(file IN LISTS installed)
  if(file MATCHES "^(.*)/${XMAS_BINDIR}/xmasdemo$")
    set(prefix "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(prefix STREQUAL "")
  message(FATAL_ERROR "${XMAS_MANIFEST} does not list the program; remove its files by hand")
endif()

set(removed 0)
set(folders "")
foreach(file IN LISTS installed)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    file(REMOVE "${file}")
    math(EXPR removed "${removed} + 1")
  endif()
  get_filename_component(folder "${file}" DIRECTORY)
  list(APPEND folders "${folder}")
endforeach()

# Each folder, then the ones above it, while empty and inside the prefix.
list(REMOVE_DUPLICATES folders)
foreach(folder IN LISTS folders)
  string(FIND "${folder}" "${prefix}/" inside)
  while(inside EQUAL 0 AND IS_DIRECTORY "${folder}")
    file(GLOB left "${folder}/*")
    if(left)
      break()
    endif()
    file(REMOVE_RECURSE "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
    string(FIND "${folder}" "${prefix}/" inside)
  endwhile()
endforeach()
message(STATUS "Removed ${removed} files from ${prefix}")
