# The install layout (`cmake --install build/release --prefix DIR`):
#   bin/hoofbeat                                    the program
#   share/hoofbeat/                                 its generated assets (found from bin/)
#   share/applications/<app id>.desktop             the launcher entry
#   share/icons/hicolor/<size>x<size>/apps/<app id>.png   the icon, generated with the assets
#   share/metainfo/<app id>.metainfo.xml            the software centre's entry
#   share/man/man6/hoofbeat.6                       the manual page, made from README.md
#   share/doc/hoofbeat/copyright
set(packaging ${CMAKE_SOURCE_DIR}/packaging)
set(generated ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS hoofbeat RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${HOOFBEAT_ASSETS_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/hoofbeat)
foreach(size ${HOOFBEAT_ICON_SIZES})
  install(FILES ${HOOFBEAT_ICONS_DIR}/${size}x${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${HOOFBEAT_APP_ID}.png)
endforeach()
# The launcher entry names the installed program by its full path, known only at install time.
install(CODE "set(HOOFBEAT_DESKTOP_IN \"${packaging}/${HOOFBEAT_APP_ID}.desktop.in\")
  set(HOOFBEAT_DESKTOP_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(HOOFBEAT_DESKTOP_OUT \"${CMAKE_INSTALL_DATADIR}/applications/${HOOFBEAT_APP_ID}.desktop\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/InstallDesktop.cmake)

configure_file(${packaging}/${HOOFBEAT_APP_ID}.metainfo.xml.in ${generated}/${HOOFBEAT_APP_ID}.metainfo.xml @ONLY)
install(FILES ${generated}/${HOOFBEAT_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page follows the README's command-line section at every build.
find_program(AWK awk REQUIRED)
add_custom_command(
  OUTPUT ${generated}/hoofbeat.6
  COMMAND ${AWK} -v version=${PROJECT_VERSION} -v date=${HOOFBEAT_RELEASE_DATE} -v out=${generated}/hoofbeat.6
          -f ${packaging}/manpage.awk ${CMAKE_SOURCE_DIR}/README.md
  DEPENDS ${packaging}/manpage.awk ${CMAKE_SOURCE_DIR}/README.md
  COMMENT "Writing the manual page from README.md"
  VERBATIM)
add_custom_target(hoofbeat_manpage ALL DEPENDS ${generated}/hoofbeat.6)
install(FILES ${generated}/hoofbeat.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

install(FILES ${packaging}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
