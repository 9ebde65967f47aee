# Run at install time: writes the launcher entry with the installed program's full path in its
# Exec line (where /usr/games or the prefix's bin/ is not on the PATH, as for root or some
# launchers, a bare name would not start). HOOFBEAT_DESKTOP_IN, _BINDIR and _OUT are set by the
# install code before it.
set(exec "${CMAKE_INSTALL_PREFIX}/${HOOFBEAT_DESKTOP_BINDIR}/hoofbeat")
# A path with spaces is quoted, as the launcher's Exec key asks.
if(exec MATCHES " ")
  set(exec "\"${exec}\"")
endif()
set(HOOFBEAT_EXEC "${exec}")
set(out "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${HOOFBEAT_DESKTOP_OUT}")
message(STATUS "Installing: ${out}")
configure_file("${HOOFBEAT_DESKTOP_IN}" "${out}" @ONLY)
