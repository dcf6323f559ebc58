# SPDX-License-Identifier: MIT
# Run as a test: Debian's RetroArch loads the core with no content, under a
# virtual X server, runs FRAMES frames and saves the core's own picture; it
# must equal the recorder's frame FRAMES - 1 pixel for pixel. With PAD, the
# pad's presses come in through RetroArch's own input playback (a movie file
# given with -P, which holds what the core reads of the pad each frame), and
# the recorder gets the keys they stand for at the same retraces, so the two
# pictures agree only if RetroArch took every press at its frame and the core
# made the right key of it. With SCREEN=carol the recorder's trace must also
# show that frame inside a carol. RetroArch gets a configuration and a home
# of the test's own, so it writes nothing outside WORK_DIR.
#   cmake -DCORE=<core> -DRECORDER=<xmasdemo-record> -DDATA=<run directory>
#         -DWORK_DIR=<scratch folder> -DFRAMES=<n> [-DPAD=<presses>] [-DSCREEN=carol]
#         -P retroarch_check.cmake
# PAD is a list of presses, split by commas, each RETRACE:BUTTON:KEY as
# pad_movie.py takes them.
cmake_minimum_required(VERSION 3.20)

find_program(RETROARCH retroarch)
find_program(XVFB_RUN xvfb-run)
find_program(FFMPEG ffmpeg)
find_program(PYTHON python3)
if(NOT RETROARCH OR NOT XVFB_RUN OR NOT FFMPEG OR NOT PYTHON)
  message(FATAL_ERROR "this test needs retroarch, xvfb-run, ffmpeg and python3 "
                      "(sudo apt-get install retroarch xvfb ffmpeg python3)")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/home ${WORK_DIR}/runtime ${WORK_DIR}/system)
file(CHMOD ${WORK_DIR}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(CREATE_LINK ${DATA} ${WORK_DIR}/system/xmasdemo SYMBOLIC)

# The recorder's key script, the input movie when there are presses, and
# the time of frame FRAMES - 1 (pad_movie.py).
string(REPLACE "," ";" presses "${PAD}")
execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/pad_movie.py ${WORK_DIR} ${FRAMES} ${presses}
                OUTPUT_VARIABLE times RESULT_VARIABLE code ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "could not write the key script and the movie: ${err}")
endif()
list(GET times 0 at_seconds)
list(GET times 1 trace_seconds)
set(playback)
if(PAD)
  set(playback -P ${WORK_DIR}/pad.bsv --verbose)
endif()

# The core's own frame (not the window's), no notifications over it, no
# sound device, and running although the window has no focus.
file(WRITE ${WORK_DIR}/retroarch.cfg
     "video_driver = \"gl\"\ninput_driver = \"null\"\ninput_joypad_driver = \"null\"\n"
     "audio_driver = \"null\"\nvideo_gpu_screenshot = \"false\"\nvideo_font_enable = \"false\"\n"
     "menu_enable_widgets = \"false\"\npause_nonactive = \"false\"\nconfig_save_on_exit = \"false\"\n"
     "system_directory = \"${WORK_DIR}/system\"\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK_DIR}/home XDG_RUNTIME_DIR=${WORK_DIR}/runtime
                        --unset=WAYLAND_DISPLAY
                        ${XVFB_RUN} -a ${RETROARCH} --config ${WORK_DIR}/retroarch.cfg -L ${CORE} ${playback}
                        --max-frames ${FRAMES} --max-frames-ss --max-frames-ss-path=${WORK_DIR}/retroarch.png
                WORKING_DIRECTORY ${WORK_DIR} TIMEOUT 120
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0 OR NOT EXISTS ${WORK_DIR}/retroarch.png)
  message(FATAL_ERROR "RetroArch ended with ${code} and no screenshot:\n${out}${err}")
endif()
if(PAD AND NOT "${out}${err}" MATCHES "Starting movie playback")
  message(FATAL_ERROR "RetroArch did not play the pad's movie:\n${out}${err}")
endif()

math(EXPR last "${FRAMES} - 1")
string(LENGTH "00000${last}" digits)
math(EXPR from "${digits} - 6")
string(SUBSTRING "00000${last}" ${from} 6 frame_name)
set(frame recording/frames/${frame_name}.png)
execute_process(COMMAND ${RECORDER} --keys ${WORK_DIR}/keys.txt --out ${WORK_DIR}/recording --data ${DATA}
                        --at ${at_seconds} OUTPUT_QUIET ERROR_QUIET)
if(NOT EXISTS ${WORK_DIR}/${frame})
  message(FATAL_ERROR "the recorder wrote no frame ${last}")
endif()
if(SCREEN STREQUAL "carol")
  file(STRINGS ${WORK_DIR}/recording/trace.txt line REGEX "^${trace_seconds} ")
  if(NOT line MATCHES "^[^ ]+ graphics [0-9]+ [0-9]+ [0-9]+ ")
    message(FATAL_ERROR "the recorder's frame ${last} is not inside a carol: \"${line}\"")
  endif()
endif()

foreach(picture retroarch.png ${frame})
  execute_process(COMMAND ${FFMPEG} -v error -i ${WORK_DIR}/${picture} -f rawvideo -pix_fmt rgb24 -
                  OUTPUT_FILE ${WORK_DIR}/${picture}.rgb RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "ffmpeg could not read ${picture}")
  endif()
  file(SHA256 ${WORK_DIR}/${picture}.rgb hash_${picture})
  file(SIZE ${WORK_DIR}/${picture}.rgb size_${picture})
endforeach()
if(NOT hash_retroarch.png STREQUAL hash_${frame})
  message(FATAL_ERROR "RetroArch's picture (${size_retroarch.png} bytes) differs from the recorder's frame ${last} "
                      "(${size_${frame}} bytes): compare ${WORK_DIR}/retroarch.png with ${WORK_DIR}/${frame}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
