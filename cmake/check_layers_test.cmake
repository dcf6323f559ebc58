# SPDX-License-Identifier: MIT
# Run as a test: check_layers.cmake fails on each kind of include it must
# refuse, planted one at a time into a copy of the tree's sources, and
# names the planted file; the unplanted copy passes.
#   cmake -DSOURCE_DIR=<top of the tree> -DWORK_DIR=<scratch folder> -P check_layers_test.cmake
cmake_minimum_required(VERSION 3.20)

file(REMOVE_RECURSE ${WORK_DIR})
foreach(folder tables sequence video sound scenes platform tools)
  file(COPY ${SOURCE_DIR}/${folder} DESTINATION ${WORK_DIR}
       FILES_MATCHING PATTERN "*.h" PATTERN "*.cpp" PATTERN "*.c" PATTERN "*.inc"
       PATTERN "CMakeLists.txt")
endforeach()

function(run_check result output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake
                  RESULT_VARIABLE code ERROR_VARIABLE err OUTPUT_VARIABLE out)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

run_check(code output)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the unplanted copy fails:\n${output}")
endif()

# Each case: a file (new, or one of the tree's) and the line planted in it.
set(cases
    "video/planted.cpp" "#include \"platform/sdl/sdl_host.h\""
    "tables/planted.cpp" "#include \"video/pages.h\""
    "video/planted.cpp" "#include \"sound/engine.h\""
    "scenes/effects/planted.cpp" "#include \"sequence/demo_main.h\""
    "scenes/planted.cpp" "#include \"tools/gdm/gdm_writer.h\""
    "scenes/effects/planted.h" "#include <SDL.h>"
    "platform/planted.cpp" "#include \"scenes/scenes.h\""
    "platform/planted.cpp" "#include \"platform/headless/headless_host.h\""
    "platform/sound_engine/planted.cpp" "#include \"sound/music.h\""
    "platform/desktop/planted.cpp" "#include \"platform/machine.h\""
    "platform/desktop/planted.cpp" "#include <unistd.h>"
    "platform/headless/planted.cpp" "#include \"sequence/demo_main.h\""
    "platform/sdl/planted_main.cpp" "#include \"scenes/scenes.h\""
    "platform/headless/planted.cpp" "#include <libopenmpt/libopenmpt.hpp>"
    "platform/sdl/host_check_main.cpp" "#include \"scenes/scenes.h\""
    "tools/gdm/planted.cpp" "#include \"scenes/scenes.h\""
    "tools/pictures/planted.cpp" "#include \"platform/machine.h\""
    "tools/icon/planted.cpp" "#include \"tools/driver_file/driver_file_main.cpp\"")
list(LENGTH cases count)
math(EXPR last "${count} - 2")
set(failures)
foreach(i RANGE 0 ${last} 2)
  list(GET cases ${i} file)
  math(EXPR next "${i} + 1")
  list(GET cases ${next} line)
  set(target ${WORK_DIR}/${file})
  set(before "")
  if(EXISTS ${target})
    file(READ ${target} before)
  endif()
  file(WRITE ${target} "${before}${line}\n")
  run_check(code output)
  if(code EQUAL 0 OR NOT output MATCHES "${file}: ")
    list(APPEND failures "${file} with ${line}")
  endif()
  if(before STREQUAL "")
    file(REMOVE ${target})
  else()
    file(WRITE ${target} "${before}")
  endif()
endforeach()

# An exception that nothing needs any more is refused too.
file(READ ${WORK_DIR}/platform/web/web_engine.cpp engine)
string(REPLACE "#include \"sound/engine.h\"" "" unneeded "${engine}")
file(WRITE ${WORK_DIR}/platform/web/web_engine.cpp "${unneeded}")
run_check(code output)
if(code EQUAL 0 OR NOT output MATCHES "web_engine.cpp: its exception")
  list(APPEND failures "an exception no file needs")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
if(failures)
  list(JOIN failures "\n  " listed)
  message(FATAL_ERROR "check_layers.cmake let these through:\n  ${listed}")
endif()
