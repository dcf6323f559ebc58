# SPDX-License-Identifier: MIT
# Writes the whole show's key script from the carols' list: device 5, each
# carol played to its end, then the exit entry and the credits. Each key goes
# in 0.5 s after the show, played with the keys before it, waits for one (the
# time of its last frame), and Enter follows Down by 0.2 s; so the script
# follows the carols' lengths as the show plays them. The script must equal
# the committed one; with -DRENEW=ON it is written there instead.
#   cmake -DRECORDER=<xmasdemo-record> -DDATA=<run directory> -DCAROLS=<how many>
#         -DWORK_DIR=<scratch folder> -DREFERENCE=<key script> [-DRENEW=ON] -P show_keys.cmake
cmake_minimum_required(VERSION 3.20)

set(header [[
# Device 5, each carol played to its end, then the exit entry and the credits.
# Each key goes in 0.5 s after the show, played with the keys above, waits
# for one (the time of its last frame); Enter follows Down by 0.2 s. Written
# from the carols' list: cmake --build build --target renew-show-keys
]])
set(keys "0.5 5\n")

# Seconds as the trace prints them (six decimals) to microseconds and back;
# the script drops the trailing zeros.
function(to_micro seconds out)
  if(NOT seconds MATCHES "^([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "the trace's last frame has no time: '${seconds}'")
  endif()
  set(whole "${CMAKE_MATCH_1}")
  set(fraction "${CMAKE_MATCH_2}000000")
  string(SUBSTRING "${fraction}" 0 6 fraction)
  string(REGEX REPLACE "^0+([0-9])" "\\1" fraction "${fraction}")
  math(EXPR micro "${whole} * 1000000 + ${fraction}")
  set(${out} ${micro} PARENT_SCOPE)
endfunction()
function(to_seconds micro out)
  math(EXPR whole "${micro} / 1000000")
  math(EXPR fraction "${micro} % 1000000 + 1000000")
  string(SUBSTRING "${fraction}" 1 6 fraction)
  string(REGEX REPLACE "0+$" "" fraction "${fraction}")
  if(fraction STREQUAL "")
    set(${out} "${whole}" PARENT_SCOPE)
  else()
    set(${out} "${whole}.${fraction}" PARENT_SCOPE)
  endif()
endfunction()

# The time of the show's last frame when it has played `keys` and waits.
function(last_frame out)
  file(REMOVE_RECURSE ${WORK_DIR})
  file(MAKE_DIRECTORY ${WORK_DIR})
  file(WRITE ${WORK_DIR}/keys.txt "${keys}")
  execute_process(COMMAND ${RECORDER} --keys ${WORK_DIR}/keys.txt --out ${WORK_DIR}/recording --data ${DATA}
                  RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE output)
  # 2: the key script ran out while the demo waited for a key.
  if(NOT code EQUAL 2)
    message(FATAL_ERROR "the show did not stop waiting for a key after\n${keys}the recorder ended with ${code}:\n${output}")
  endif()
  file(STRINGS ${WORK_DIR}/recording/trace.txt frames)
  list(POP_BACK frames frame)
  string(REGEX MATCH "^[^ ]+" seconds "${frame}")
  to_micro("${seconds}" micro)
  set(${out} ${micro} PARENT_SCOPE)
endfunction()

# Adds `key` 0.5 s after the show's last frame, and `then` 0.2 s after it.
function(after_the_show key then)
  last_frame(micro)
  math(EXPR at "${micro} + 500000")
  to_seconds(${at} seconds)
  string(APPEND keys "${seconds} ${key}\n")
  if(then)
    math(EXPR at "${at} + 200000")
    to_seconds(${at} seconds)
    string(APPEND keys "${seconds} ${then}\n")
  endif()
  set(keys "${keys}" PARENT_SCOPE)
endfunction()

if(NOT CAROLS MATCHES "^[1-9][0-9]*$")
  message(FATAL_ERROR "CAROLS is the number of carols on the menu, not '${CAROLS}'")
endif()
# Enter starts the first carol; after each, Down moves to the next entry, the
# last time to the exit.
after_the_show(Enter "")
foreach(carol RANGE 1 ${CAROLS})
  after_the_show(Down Enter)
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
if(RENEW)
  file(WRITE ${REFERENCE} "${header}${keys}")
  message(STATUS "Renewed ${REFERENCE}")
  return()
endif()
file(READ ${REFERENCE} reference)
if(NOT reference STREQUAL "${header}${keys}")
  message(FATAL_ERROR "${REFERENCE} is not the key script the carols' list gives:\n${keys}"
                      "renew it with\n  cmake --build <build> --target renew-show-keys\n"
                      "and then the show's trace with the target renew-show-trace")
endif()
