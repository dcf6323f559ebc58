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
