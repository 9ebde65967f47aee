# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the staged files of the Debian package, before they
# are packed. The install layout itself stays self-contained for `cmake --install`; the package
# follows Debian's ways: the font is the font package's (a dependency), the manual page and the
# changelog are compressed.
set(usr ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr)
if(NOT IS_DIRECTORY ${usr}/share/hoofbeat)
  message(FATAL_ERROR "no staged install under ${usr}")
endif()

# The launcher entry starts the program where the package puts it, whatever folder CPack staged in.
file(GLOB program RELATIVE ${CPACK_TEMPORARY_INSTALL_DIRECTORY} ${usr}/games/hoofbeat ${usr}/bin/hoofbeat)
set(desktop ${usr}/share/applications/${CPACK_HOOFBEAT_APP_ID}.desktop)
file(READ ${desktop} entry)
string(REGEX REPLACE "\nExec=[^\n]*" "\nExec=/${program}" entry "${entry}")
file(WRITE ${desktop} "${entry}")

set(font ${usr}/share/hoofbeat/fonts/DejaVuSans-Bold.ttf)
file(REMOVE ${font})
file(CREATE_LINK ../../fonts/truetype/dejavu/DejaVuSans-Bold.ttf ${font} SYMBOLIC)

find_program(GZIP gzip REQUIRED)
set(man ${usr}/share/man/man6/hoofbeat.6)
execute_process(COMMAND ${GZIP} -9nf ${man} COMMAND_ERROR_IS_FATAL ANY)

# A native package's changelog, in Debian's format, dated by the release.
execute_process(COMMAND env LC_ALL=C date -u -R -d "${CPACK_HOOFBEAT_RELEASE_DATE} 12:00:00"
  OUTPUT_VARIABLE released OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(doc ${usr}/share/doc/hoofbeat)
file(WRITE ${doc}/changelog
  "hoofbeat (${CPACK_HOOFBEAT_VERSION}) unstable; urgency=medium\n\n"
  "  * Release ${CPACK_HOOFBEAT_VERSION}.\n\n"
  " -- ${CPACK_PACKAGE_CONTACT}  ${released}\n")
execute_process(COMMAND ${GZIP} -9nf ${doc}/changelog COMMAND_ERROR_IS_FATAL ANY)
