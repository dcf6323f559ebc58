# SPDX-License-Identifier: MIT
# Run as a test: every #include of the demo, the platform and the tools keeps
# to the table of layers in HACKING.md, and each exception is named below,
# file by file, with its reason.
#   cmake -DSOURCE_DIR=<top of the tree> -P check_layers.cmake

cmake_minimum_required(VERSION 3.20)

# Where a header lies, as a layer: the demo's folders, the platform's core
# (the files in platform/ itself), its engine, its desktop paths, its hosts,
# the tools. Tests, benchmarks and fuzzers may include anything.
function(layer_of path out)
  if(path MATCHES "^(tables|sequence|video|sound|scenes)/")
    set(layer demo)
  elseif(path MATCHES "^platform/[^/]+$")
    set(layer platform)
  elseif(path MATCHES "^platform/sound_engine/")
    set(layer engine)
  elseif(path MATCHES "^platform/desktop/")
    set(layer desktop)
  elseif(path MATCHES "^platform/(sdl|headless|web|libretro)/")
    set(layer host)
  elseif(path MATCHES "^tools/")
    set(layer tools)
  else()
    set(layer "")
  endif()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

# The demo's folders form a ladder, each including only itself and those
# below it: the shared tables, video, sound, scenes, the show's order.
set(ladder tables video sound scenes sequence)
list(JOIN ladder " < " folder_names)
function(rung_of path out)
  string(REGEX MATCH "^[^/]+" folder "${path}")
  list(FIND ladder "${folder}" rung)
  set(${out} ${rung} PARENT_SCOPE)
endfunction()

# The tools' libraries: the tools/ folders whose CMakeLists build a library.
file(GLOB tool_lists RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/tools/*/CMakeLists.txt)
set(tool_libraries)
foreach(list_file ${tool_lists})
  file(STRINGS ${SOURCE_DIR}/${list_file} libraries REGEX "^add_library\\(")
  if(libraries)
    get_filename_component(folder ${list_file} DIRECTORY)
    list(APPEND tool_libraries ${folder})
  endif()
endforeach()
list(JOIN tool_libraries "|" tool_libraries)

# What each layer may include, one row per row of HACKING.md's table.
set(platform_but_hosts "^platform/([^/]+|sound_engine/.*|desktop/.*)$")
set(may_demo "^(tables|sequence|video|sound|scenes)/|${platform_but_hosts}")
set(may_platform "^platform/[^/]+$")
set(may_engine "^platform/[^/]+$|^platform/sound_engine/|^sound/engine\\.h$")
set(may_desktop "^platform/desktop/")
set(may_host "^platform/")
set(may_tools "^(${tool_libraries})/|^platform/(text_font\\.h|sound_engine/(device_table|driver_record)\\.h)$")
set(say_demo "the demo's folders and platform/ but its hosts")
set(say_platform "platform/ itself only")
set(say_engine "platform/ itself, its own folder and sound/engine.h")
set(say_desktop "its own folder only")
set(say_host "platform/ only")
set(say_tools "its own folder, the tools' libraries and the platform's file layouts")
# The files that start the demo on a host: the programs, the recorder's frame
# writer and the window tests also reach the demo's entry and status.
set(starters "^platform/[^/]+/.*_main\\.cpp$|^platform/headless/recorder/(frame_writer|sink)\\.|^platform/sdl/tests/")
set(may_starters "^(sequence/demo_main|scenes/show_status)\\.h$")

# Outside libraries and the only layers that know them; the desktop paths use
# the C++ standard library alone.
set(libraries "^(SDL|X11/)" "^libopenmpt/" "^emscripten" "^libretro")
set(library_users "^platform/sdl/" "^platform/(sound_engine|web)/" "^platform/web/" "^platform/libretro/")

# The exceptions, each a file, the includes it may have besides its row, and
# why.
set(exceptions
    "platform/web/web_engine.cpp" "^sound/engine\\.h$"
    "the browser's engine carries out the engine's operations, as platform/sound_engine/ does"
    "platform/sdl/host_check_main.cpp" "^(tables/shared_state|video/palette)\\.h$"
    "the host check measures the window under the demo's own palette fades"
    "platform/sdl/tests/window_pacing_test.cpp" "^scenes/(scenes|effects/effects)\\.h$"
    "the pacing test runs the song scene's effects in the window to count the pictures they show")

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/tables/* ${SOURCE_DIR}/sequence/* ${SOURCE_DIR}/video/* ${SOURCE_DIR}/sound/*
     ${SOURCE_DIR}/scenes/* ${SOURCE_DIR}/platform/* ${SOURCE_DIR}/tools/*)
list(FILTER files INCLUDE REGEX "\\.(h|cpp|c|inc)$")
set(offenders)
set(exceptions_used)
foreach(path ${files})
  layer_of(${path} from)
  if(from STREQUAL "tools")
    string(REGEX MATCH "^tools/[^/]+" own_tool ${path})
    set(may "^${own_tool}/|${may_tools}")
  else()
    set(may "${may_${from}}")
  endif()
  set(say "${say_${from}}")
  if(path MATCHES "${starters}")
    set(may "${may}|${may_starters}")
    set(say "${say}, and the demo's entry and status")
  endif()
  file(STRINGS ${SOURCE_DIR}/${path} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"].*$" "\\1;\\2" include_fields "${line}")
    list(GET include_fields 0 quote)
    list(GET include_fields 1 header)
    set(broken "")
    if(quote STREQUAL "<")
      set(index 0)
      foreach(library ${libraries})
        list(GET library_users ${index} users)
        if(header MATCHES "${library}" AND NOT path MATCHES "${users}")
          set(broken "an outside library known only to ${users}")
        endif()
        math(EXPR index "${index} + 1")
      endforeach()
      if(from STREQUAL "desktop" AND header MATCHES "[./]")
        set(broken "not the C++ standard library")
      endif()
    elseif(header MATCHES "/" AND NOT header MATCHES "${may}")
      # A header named without a folder is the file's own folder's, or
      # generated beside it.
      set(broken "the ${from} layer may include ${say}")
    elseif(from STREQUAL "demo")
      rung_of(${path} from_rung)
      rung_of(${header} header_rung)
      if(header_rung GREATER from_rung)
        list(SUBLIST ladder 0 ${from_rung} below)
        list(JOIN below ", " below)
        if(below STREQUAL "")
          set(below "none")
        endif()
        set(broken "on the demo's ladder ${folder_names} a folder includes only those below it: ${below}")
      endif()
    endif()
    if(broken)
      list(LENGTH exceptions count)
      foreach(i RANGE 0 ${count} 3)
        if(i LESS count)
          list(GET exceptions ${i} file)
          math(EXPR next "${i} + 1")
          list(GET exceptions ${next} allowed)
          if(path STREQUAL file AND header MATCHES "${allowed}")
            set(broken "")
            list(APPEND exceptions_used ${file})
          endif()
        endif()
      endforeach()
    endif()
    if(broken)
      list(APPEND offenders "${path}: ${header} (${broken})")
    endif()
  endforeach()
endforeach()

# An exception that nothing needs any more is dropped, so the list stays true.
list(LENGTH exceptions count)
foreach(i RANGE 0 ${count} 3)
  if(i LESS count)
    list(GET exceptions ${i} file)
    if(NOT file IN_LIST exceptions_used)
      list(APPEND offenders "${file}: its exception in check_layers.cmake is no longer needed")
    endif()
  endif()
endforeach()

if(offenders)
  list(JOIN offenders "\n  " listed)
  message(FATAL_ERROR "Includes across the layers of HACKING.md:\n  ${listed}")
endif()
