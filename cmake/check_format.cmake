# SPDX-License-Identifier: MIT
# Checks that every C and C++ source of the tree is laid out as .clang-format
# says, or with FIX set, lays it out so.
#   cmake -DSOURCE_DIR=<top of the tree> [-DFIX=ON] -P check_format.cmake
find_program(CLANG_FORMAT NAMES clang-format-14 clang-format REQUIRED)
set(folders bench fuzz platform scenes sequence sound tables tests tools video)
set(patterns)
foreach(folder IN LISTS folders)
  foreach(ext c cpp h)
    list(APPEND patterns ${SOURCE_DIR}/${folder}/*.${ext})
  endforeach()
endforeach()
file(GLOB_RECURSE sources ${patterns})
list(SORT sources)
if(FIX)
  execute_process(COMMAND ${CLANG_FORMAT} -i ${sources} RESULT_VARIABLE status)
else()
  execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${sources}
                  RESULT_VARIABLE status ERROR_VARIABLE said)
endif()
if(NOT status EQUAL 0)
  string(REGEX MATCHALL "[^\n]*: error: [^\n]*" lines "${said}")
  list(REMOVE_DUPLICATES lines)
  list(JOIN lines "\n  " listed)
  message(FATAL_ERROR "not laid out as .clang-format says (apply it with the `format` target):\n  ${listed}")
endif()
