# SPDX-License-Identifier: MIT
# Collects the C++ sources of the named folders (not their subfolders), so a new
# file joins the build without touching any CMakeLists. Program entry points
# (*_main.cpp) stay out: each executable names its own.
function(xmas_glob out)
  set(result)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(FILTER found EXCLUDE REGEX "_main\\.cpp$")
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Links the build tools' libraries (XMAS_TOOL_LIBRARIES) that this build has
# into `target`: tests, benchmarks and fuzzers make fixtures and check data
# with them.
function(xmas_link_tool_libraries target)
  foreach(tool_library ${XMAS_TOOL_LIBRARIES})
    if(TARGET ${tool_library})
      target_link_libraries(${target} PRIVATE ${tool_library})
    endif()
  endforeach()
endfunction()
