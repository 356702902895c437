# `cmake --install`: the program with its plugins/ folder in lib/tavix, a command in bin that points
# there, and the desktop entry, icon and AppStream metainfo where desktops and software centres look.
include(GNUInstallDirs)
set(TAVIX_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/tavix)
install(TARGETS tavix RUNTIME DESTINATION ${TAVIX_INSTALL_PROGRAM_DIR})
install(DIRECTORY DESTINATION ${TAVIX_INSTALL_PROGRAM_DIR}/plugins)
# the program finds its folder through /proc/self/exe, so the command may be a link
install(CODE "
  set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${_bin}\")
  file(CREATE_LINK \"../${TAVIX_INSTALL_PROGRAM_DIR}/tavix\" \"\${_bin}/tavix\" SYMBOLIC)
  message(STATUS \"Installing: \${_bin}/tavix\")
")
install(FILES data/tavix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/icons/hicolor/scalable/apps/tavix.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES data/org.tavix.tavix.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
