# Copies the files of a run directory into the site's data folder, which the
# page fetches into the demo's DOS directory (finish_site.mjs lists them).
#   cmake -DRUN_DIR=... -DDATA_DIR=... -P pack_data.cmake
if(NOT IS_DIRECTORY "${RUN_DIR}")
  message(FATAL_ERROR "RUN_DIR (${RUN_DIR}) is not a directory")
endif()
file(REMOVE_RECURSE ${DATA_DIR})
file(MAKE_DIRECTORY ${DATA_DIR})
file(GLOB files LIST_DIRECTORIES false RELATIVE ${RUN_DIR} ${RUN_DIR}/*)
list(SORT files)
foreach(file ${files})
  file(COPY ${RUN_DIR}/${file} DESTINATION ${DATA_DIR})
endforeach()
