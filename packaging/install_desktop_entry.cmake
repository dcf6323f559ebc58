# Run by `cmake --install`: writes the desktop entry with the installed
# program's absolute path, so that the menu starts it whether or not the
# prefix's bin folder is on PATH, and installs it like any other file (it is
# in the install manifest). Set beforehand: XMAS_DESKTOP_TEMPLATE,
# XMAS_DESKTOP_NAME, XMAS_STAGING_DIR, XMAS_BINDIR, XMAS_APPLICATIONS_DIR.
set(program "${CMAKE_INSTALL_PREFIX}/${XMAS_BINDIR}/xmasdemo")
# A path with characters the entry's Exec key reserves is quoted, with
# those escaped twice: once for the quoting, once for the string value.
set(XMAS_EXEC "${program}")
if(NOT program MATCHES "^[A-Za-z0-9/._+-]+$")
  string(REPLACE "\\" "\\\\\\\\" XMAS_EXEC "${XMAS_EXEC}")
  foreach(reserved "\"" "`" "$")
    string(REPLACE "${reserved}" "\\\\${reserved}" XMAS_EXEC "${XMAS_EXEC}")
  endforeach()
  set(XMAS_EXEC "\"${XMAS_EXEC}\"")
endif()
string(REPLACE "%" "%%" XMAS_EXEC "${XMAS_EXEC}")
# One file per destination, so that installs running at once cannot mix.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(entry "${XMAS_STAGING_DIR}/${destination}/${XMAS_DESKTOP_NAME}")
configure_file("${XMAS_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${XMAS_APPLICATIONS_DIR}" TYPE FILE FILES "${entry}")
