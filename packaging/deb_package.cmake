# The Debian package, made by CPack from the install rules. Its library
# dependencies are read off the programs by dpkg-shlibdeps (from dpkg-dev),
# so they follow whatever the build links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME xmasdemo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "self-running Christmas music demo in the style of the VGA era")
set(CPACK_PACKAGE_DESCRIPTION
    "A Christmas music demo in the style of the early-nineties PC demo scene: the\n"
    "320x200 256-colour VGA screen in a window, a menu of three carols, each with\n"
    "its tracker music and its words in step, over eight real-time effects.\n"
    "xmasdemo-record records the show from a key script to PNG frames, a WAV\n"
    "file or a video.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_CONTACT "${XMAS_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};xmasdemo;xmasdemo;/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Not games: Debian keeps that section for programs in /usr/games, and
# these install beside every other program; a show in a window is x11's.
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The recorder's --mp4 runs ffmpeg; nothing else needs it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS ffmpeg)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
