# `cmake --install`: the program in lib/tavix with the mark that makes it keep its settings and
# playlists in the XDG folders (src/platform/app_paths.cpp), a command in bin that points there, and
# the desktop entry, icons and AppStream metainfo where desktops and software centres look.
include(GNUInstallDirs)
set(TAVIX_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/tavix)
install(TARGETS tavix RUNTIME DESTINATION ${TAVIX_INSTALL_PROGRAM_DIR})
install(FILES data/tavix.installed DESTINATION ${TAVIX_INSTALL_PROGRAM_DIR})
# the program finds its folder through /proc/self/exe, so the command may be a link; made here so
# that the install copies it and lists it in install_manifest.txt
file(RELATIVE_PATH _tavix_target "/${CMAKE_INSTALL_BINDIR}" "/${TAVIX_INSTALL_PROGRAM_DIR}/tavix")
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/install-bin)
file(CREATE_LINK "${_tavix_target}" "${PROJECT_BINARY_DIR}/install-bin/tavix" SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/install-bin/tavix DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/tavix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY data/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES data/org.tavix.tavix.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
