# SPDX-License-Identifier: MIT
# Run as a test: Debian's RetroArch loads the core with no content, under a
# virtual X server, and saves the core's own picture after 400 frames; it
# must equal the recorder's frame 399 (the device screen) pixel for pixel.
# RetroArch gets a configuration and a home of the test's own, so it writes
# nothing outside WORK_DIR.
#   cmake -DCORE=<core> -DRECORDER=<xmasdemo-record> -DDATA=<run directory>
#         -DWORK_DIR=<scratch folder> -P retroarch_check.cmake
cmake_minimum_required(VERSION 3.20)

find_program(RETROARCH retroarch)
find_program(XVFB_RUN xvfb-run)
find_program(FFMPEG ffmpeg)
if(NOT RETROARCH OR NOT XVFB_RUN OR NOT FFMPEG)
  message(FATAL_ERROR "this test needs retroarch, xvfb-run and ffmpeg (sudo apt-get install retroarch xvfb ffmpeg)")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/home ${WORK_DIR}/runtime ${WORK_DIR}/system)
file(CHMOD ${WORK_DIR}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(CREATE_LINK ${DATA} ${WORK_DIR}/system/xmasdemo SYMBOLIC)
# The core's own frame (not the window's), no notifications over it, no
# sound device, and running although the window has no focus.
file(WRITE ${WORK_DIR}/retroarch.cfg
     "video_driver = \"gl\"\ninput_driver = \"null\"\ninput_joypad_driver = \"null\"\n"
     "audio_driver = \"null\"\nvideo_gpu_screenshot = \"false\"\nvideo_font_enable = \"false\"\n"
     "menu_enable_widgets = \"false\"\npause_nonactive = \"false\"\nconfig_save_on_exit = \"false\"\n"
     "system_directory = \"${WORK_DIR}/system\"\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK_DIR}/home XDG_RUNTIME_DIR=${WORK_DIR}/runtime
                        --unset=WAYLAND_DISPLAY
                        ${XVFB_RUN} -a ${RETROARCH} --config ${WORK_DIR}/retroarch.cfg -L ${CORE}
                        --max-frames 400 --max-frames-ss --max-frames-ss-path=${WORK_DIR}/retroarch.png
                WORKING_DIRECTORY ${WORK_DIR} TIMEOUT 120
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0 OR NOT EXISTS ${WORK_DIR}/retroarch.png)
  message(FATAL_ERROR "RetroArch ended with ${code} and no screenshot:\n${out}${err}")
endif()

# The recorder's frame 399; its key script picks no device, so it stops at
# the device screen with exit code 2 once the frame is written.
file(WRITE ${WORK_DIR}/keys.txt "30 5\n")
execute_process(COMMAND ${RECORDER} --keys ${WORK_DIR}/keys.txt --out ${WORK_DIR}/recording --data ${DATA}
                        --at 5.693006 OUTPUT_QUIET ERROR_QUIET)
if(NOT EXISTS ${WORK_DIR}/recording/frames/000399.png)
  message(FATAL_ERROR "the recorder wrote no frame 399")
endif()

foreach(picture retroarch.png recording/frames/000399.png)
  execute_process(COMMAND ${FFMPEG} -v error -i ${WORK_DIR}/${picture} -f rawvideo -pix_fmt rgb24 -
                  OUTPUT_FILE ${WORK_DIR}/${picture}.rgb RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "ffmpeg could not read ${picture}")
  endif()
  file(SHA256 ${WORK_DIR}/${picture}.rgb hash_${picture})
  file(SIZE ${WORK_DIR}/${picture}.rgb size_${picture})
endforeach()
if(NOT hash_retroarch.png STREQUAL hash_recording/frames/000399.png)
  message(FATAL_ERROR "RetroArch's picture (${size_retroarch.png} bytes) differs from the recorder's frame 399 "
                      "(${size_recording/frames/000399.png} bytes): compare ${WORK_DIR}/retroarch.png "
                      "with ${WORK_DIR}/recording/frames/000399.png")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
