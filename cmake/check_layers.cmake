# Run as a test: nothing under platform/ reaches into the demo's folders
# (sequence/, scenes/, video/, sound/), the engine's one header aside, except
# the programs that start the demo: the *_main.cpp files, the recorder and
# the window tests.
#   cmake -DSOURCE_DIR=<top of the tree> -P check_layers.cmake
file(GLOB_RECURSE platform_files RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/platform/*.cpp)
set(offenders)
foreach(path ${platform_files})
  if(path MATCHES "_main\\.cpp$" OR path MATCHES "^platform/headless/recorder/" OR
     path MATCHES "^platform/sdl/tests/")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${path} includes REGEX "^#include \"(sequence|scenes|video|sound)/")
  list(FILTER includes EXCLUDE REGEX "\"sound/engine\\.h\"")
  foreach(line ${includes})
    list(APPEND offenders "${path}: ${line}")
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " listed)
  message(FATAL_ERROR "platform/ includes the demo's folders:\n  ${listed}")
endif()
