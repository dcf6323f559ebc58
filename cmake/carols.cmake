# SPDX-License-Identifier: MIT
# Reads the list of carols (assets/carols.txt) for the build, and writes it as
# the C++ header carol_list.h, the same list for the demo, the tools, the
# tests and the benchmarks. Sets, in the list's order:
#   XMAS_CAROL_TITLES, XMAS_CAROL_SCORES, XMAS_CAROL_MODULES, XMAS_CAROL_LYRICS
#   XMAS_MENU_ENTRIES  the menu's entries: one a carol, then the exit
#   XMAS_MENU_PICTURES the menu's memory images and palettes, as the demo names them
set(carol_list_file ${CMAKE_SOURCE_DIR}/assets/carols.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${carol_list_file})
file(STRINGS ${carol_list_file} carol_lines)
set(XMAS_CAROL_TITLES)
set(XMAS_CAROL_SCORES)
set(XMAS_CAROL_MODULES)
set(XMAS_CAROL_LYRICS)
set(carol_rows "")
set(line_number 0)
foreach(line IN LISTS carol_lines)
  math(EXPR line_number "${line_number} + 1")
  if(line MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  if(line MATCHES ";" OR NOT line MATCHES "^([^|]+)\\|([^|]+)\\|([^|]+)\\|([^|]+)$")
    message(FATAL_ERROR "${carol_list_file}:${line_number}: a carol is \"title | score | module | lyric file\"")
  endif()
  set(fields)
  foreach(i 1 2 3 4)
    string(STRIP "${CMAKE_MATCH_${i}}" field)
    if(field STREQUAL "")
      message(FATAL_ERROR "${carol_list_file}:${line_number}: a carol's field is empty")
    endif()
    list(APPEND fields "${field}")
  endforeach()
  list(GET fields 0 title)
  list(GET fields 1 score)
  list(GET fields 2 module)
  list(GET fields 3 lyrics)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/assets/music/${score})
    message(FATAL_ERROR "${carol_list_file}:${line_number}: no score assets/music/${score}")
  endif()
  list(APPEND XMAS_CAROL_TITLES "${title}")
  list(APPEND XMAS_CAROL_SCORES "${score}")
  list(APPEND XMAS_CAROL_MODULES "${module}")
  list(APPEND XMAS_CAROL_LYRICS "${lyrics}")
  set(row)
  foreach(field IN LISTS fields)
    string(REPLACE "\\" "\\\\" field "${field}")
    string(REPLACE "\"" "\\\"" field "${field}")
    list(APPEND row "\"${field}\"")
  endforeach()
  list(JOIN row ", " row)
  string(APPEND carol_rows "    {${row}},\n")
endforeach()
list(LENGTH XMAS_CAROL_SCORES carol_count)
if(carol_count EQUAL 0)
  message(FATAL_ERROR "${carol_list_file} names no carol")
endif()
math(EXPR XMAS_MENU_ENTRIES "${carol_count} + 1")
set(XMAS_MENU_PICTURES)
foreach(entry RANGE 1 ${XMAS_MENU_ENTRIES})
  list(APPEND XMAS_MENU_PICTURES Menu00${entry}.bsv menu00${entry}.pal)
endforeach()

file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/carol_list.h @ONLY CONTENT [[
// The carols on the menu, in its order; written by the build from
// assets/carols.txt, the one list of them.
#pragma once
#include <array>

struct Carol {
  const char* title;       // its entry on the menu
  const char* score;       // in assets/music/
  const char* module;      // the module the score compiles to
  const char* lyric_file;  // the words the song scene shows with it
};

inline constexpr std::array<Carol, @carol_count@> kCarols{{
@carol_rows@}};
]])
