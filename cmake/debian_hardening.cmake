# Debian's hardening flags, as dpkg-buildflags gives them with every
# hardening feature on, for the optimised build that is installed and
# packaged: stack protection, fortified C library calls, relocations made
# read-only and bound at load. The project's own optimisation and debug
# settings stay: -O and -g are left out. Not for the sanitized and fuzzing
# builds, whose instrumentation fortification gets in the way of.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release" OR XMAS_SANITIZE OR XMAS_FUZZ)
  return()
endif()
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
  return()
endif()

function(xmas_debian_flags kind out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(g|O[0-9sgz]?)$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

xmas_debian_flags(CPPFLAGS preprocessor)
xmas_debian_flags(CFLAGS c_flags)
xmas_debian_flags(CXXFLAGS cxx_flags)
xmas_debian_flags(LDFLAGS link_flags)
add_compile_options(${preprocessor} "$<$<COMPILE_LANGUAGE:C>:${c_flags}>" "$<$<COMPILE_LANGUAGE:CXX>:${cxx_flags}>")
add_link_options(${link_flags})
