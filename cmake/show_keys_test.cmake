# SPDX-License-Identifier: MIT
# Run as a test: the key script follows the carols' list. A stand-in recorder
# makes the show last 100 s a key, so the script for a menu of four carols is
# known beforehand: a key 0.5 s after each wait, Enter 0.2 s after Down, and
# one pair more for every carol. A recorder whose show ends without waiting
# for a key stops the script with a message.
#   cmake -DSOURCE_DIR=<top of the tree> -DWORK_DIR=<scratch folder> -P show_keys_test.cmake
cmake_minimum_required(VERSION 3.20)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
function(stand_in_recorder name code)
  file(WRITE ${WORK_DIR}/${name} "#!/bin/sh
# --keys FILE --out DIR --data DIR: the last frame comes 100.6 s a key in.
keys=$(grep -vc '^#' \"$2\")
mkdir -p \"$4\"
printf '0.014268 graphics 0 0 -1 01e13bc037622783\\n%d.600000 graphics 0 0 -1 01e13bc037622783\\n' $((keys * 100)) > \"$4/trace.txt\"
exit ${code}
")
  file(CHMOD ${WORK_DIR}/${name} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()
stand_in_recorder(waits 2)
stand_in_recorder(ends 0)

execute_process(COMMAND ${CMAKE_COMMAND} -DRECORDER=${WORK_DIR}/waits -DDATA=${WORK_DIR} -DCAROLS=4
                        -DWORK_DIR=${WORK_DIR}/scratch -DREFERENCE=${WORK_DIR}/four.keys -DRENEW=ON -P ${SOURCE_DIR}/cmake/show_keys.cmake
                RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the key script for four carols was not written:\n${output}")
endif()
file(STRINGS ${WORK_DIR}/four.keys keys REGEX "^[^#]")
set(expected "0.5 5" "101.1 Enter" "201.1 Down" "201.3 Enter" "401.1 Down" "401.3 Enter"
             "601.1 Down" "601.3 Enter" "801.1 Down" "801.3 Enter")
if(NOT keys STREQUAL expected)
  list(JOIN keys "\n" keys)
  list(JOIN expected "\n" expected)
  message(FATAL_ERROR "the key script for four carols is\n${keys}\nnot\n${expected}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -DRECORDER=${WORK_DIR}/ends -DDATA=${WORK_DIR} -DCAROLS=4
                        -DWORK_DIR=${WORK_DIR}/scratch -DREFERENCE=${WORK_DIR}/ended.keys -DRENEW=ON -P ${SOURCE_DIR}/cmake/show_keys.cmake
                RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(code EQUAL 0 OR EXISTS ${WORK_DIR}/ended.keys OR NOT output MATCHES "did not stop waiting for a key")
  message(FATAL_ERROR "a show that ends without waiting gave a key script:\n${output}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
