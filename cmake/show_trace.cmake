# SPDX-License-Identifier: MIT
# The whole show's frames against the committed trace: the recorder plays the
# key script and each frame's time and hash must equal the reference, line
# for line. With -DRENEW=ON it writes the reference instead, for a change of
# the frames that is meant.
#   cmake -DRECORDER=<xmasdemo-record> -DDATA=<run directory> -DKEYS=<key script>
#         -DREFERENCE=<committed trace> -DWORK_DIR=<scratch folder> [-DRENEW=ON] -P show_trace.cmake
cmake_minimum_required(VERSION 3.20)

file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${RECORDER} --keys ${KEYS} --out ${WORK_DIR} --data ${DATA}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the recorder ended with ${code}:\n${out}${err}")
endif()

# A trace line is "seconds mode order row effect hash words"; the reference
# keeps the seconds and the hash.
file(READ ${WORK_DIR}/trace.txt trace)
string(REGEX REPLACE "([^ \n]+) [^ \n]+ [^ \n]+ [^ \n]+ [^ \n]+ ([0-9a-f]+)[^\n]*\n" "\\1 \\2\n" frames "${trace}")
file(WRITE ${WORK_DIR}/frames.txt "${frames}")

if(RENEW)
  file(COPY_FILE ${WORK_DIR}/frames.txt ${REFERENCE})
  file(REMOVE_RECURSE ${WORK_DIR})
  message(STATUS "Renewed ${REFERENCE}")
  return()
endif()

file(READ ${REFERENCE} reference)
if(NOT frames STREQUAL reference)
  message(FATAL_ERROR "The show's frames differ from ${REFERENCE}; compare with\n"
                      "  diff ${REFERENCE} ${WORK_DIR}/frames.txt\n"
                      "and, if the change is meant, renew it with\n"
                      "  cmake --build <build> --target renew-show-trace")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
