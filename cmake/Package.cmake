# `make package`: a Debian package of the install layout, built by CPack from the `package` preset
# (cd build/package && cpack). Its dependencies are found by dpkg-shlibdeps from the libraries the
# program links, plus the font package whose file the assets link to and SDL_mixer (opened at run
# time).
# The Maintainer field (and the changelog's signature): the project's own address by default; a
# packager who builds it for others puts theirs, `make package MAINTAINER="Name <address>"`.
set(hoofbeat_maintainer "Hoofbeat maintainers <maintainers@users.noreply.c-seed-f2285549.example>")
set(HOOFBEAT_PACKAGE_MAINTAINER "${hoofbeat_maintainer}"
  CACHE STRING "The Maintainer field of the Debian package: a name and an address")
# A build folder configured before the project had an address keeps the placeholder it had then.
if(HOOFBEAT_PACKAGE_MAINTAINER STREQUAL "The Hoofbeat developers <developers@hoofbeat.invalid>")
  set(HOOFBEAT_PACKAGE_MAINTAINER "${hoofbeat_maintainer}"
    CACHE STRING "The Maintainer field of the Debian package: a name and an address" FORCE)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hoofbeat)
set(CPACK_PACKAGE_VENDOR "The Hoofbeat developers")
set(CPACK_PACKAGE_CONTACT "${HOOFBEAT_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL_mixer is opened at run time when a window plays sound, so dpkg-shlibdeps does not see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libsdl2-mixer-2.0-0 (>= 2.6)")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The first line is the summary, the rest the long description (CPack indents it).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "endless 3D runner: a horse gallops along floating tiles
A horse gallops along floating floor tiles that come towards it: tap to
jump, collect coins and diamonds, dodge or smash barrels, trunks, cacti,
throwing stars and ghosts, and pick up lamps that store a timed power.
Each wave lamp speeds the track up and moves the world on, from the dunes
by day to the dunes by night, the water and the dark. Between runs the game
keeps the top score, the coins and the achievements; coins buy boosts.")

# After CPack has installed into its staging folder, the Debian-only touches: the font becomes a
# link to the font package's file, the manual page is compressed and the changelog written.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageStage.cmake)
set(CPACK_HOOFBEAT_RELEASE_DATE ${HOOFBEAT_RELEASE_DATE})
set(CPACK_HOOFBEAT_VERSION ${PROJECT_VERSION})
set(CPACK_HOOFBEAT_APP_ID ${HOOFBEAT_APP_ID})
include(CPack)
