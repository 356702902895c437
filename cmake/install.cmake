# `cmake --install`: the program in lib/tavix with the mark that makes it keep its settings and
# playlists in the XDG folders (src/platform/app_paths.cpp), a command in bin that points there, and
# the desktop entry, icons and AppStream metainfo where desktops and software centres look. The
# desktop's "Open with" lists the player at once (install-end.cmake), and `cmake --build BUILD
# --target uninstall` takes it all away again (uninstall.cmake).
include(GNUInstallDirs)
set(TAVIX_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/tavix)

# The folders the install writes into, each with those above it: the ones missing before are the
# ones the install made, which the uninstall removes once empty.
set(_tavix_dirs ${TAVIX_INSTALL_PROGRAM_DIR} ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_DATADIR}/applications
    ${CMAKE_INSTALL_DATADIR}/metainfo)
file(GLOB_RECURSE _tavix_icons RELATIVE ${PROJECT_SOURCE_DIR}/data ${PROJECT_SOURCE_DIR}/data/icons/*)
foreach(_icon ${_tavix_icons})
  get_filename_component(_dir ${_icon} DIRECTORY)
  list(APPEND _tavix_dirs ${CMAKE_INSTALL_DATADIR}/${_dir})
endforeach()
list(REMOVE_DUPLICATES _tavix_dirs)
install(CODE "
set(TAVIX_INSTALL_DIRS \"${_tavix_dirs}\")
set(TAVIX_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
set(TAVIX_APPLICATIONS_DIR \"${CMAKE_INSTALL_DATADIR}/applications\")
set(TAVIX_ICON_THEME_DIR \"${CMAKE_INSTALL_DATADIR}/icons/hicolor\")
set(TAVIX_DESKTOP_SOURCE \"${PROJECT_SOURCE_DIR}/data/tavix.desktop\")
set(TAVIX_DESKTOP_BUILT \"${PROJECT_BINARY_DIR}/install-desktop/tavix.desktop\")
set(TAVIX_MADE_DIRS_FILE \"${PROJECT_BINARY_DIR}/install_made_dirs.txt\")
")
install(SCRIPT cmake/install-begin.cmake)

install(TARGETS tavix RUNTIME DESTINATION ${TAVIX_INSTALL_PROGRAM_DIR})
install(FILES data/tavix.installed DESTINATION ${TAVIX_INSTALL_PROGRAM_DIR})
# the program finds its folder through /proc/self/exe, so the command may be a link; made here so
# that the install copies it and lists it in install_manifest.txt
file(RELATIVE_PATH _tavix_target "/${CMAKE_INSTALL_BINDIR}" "/${TAVIX_INSTALL_PROGRAM_DIR}/tavix")
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/install-bin)
file(CREATE_LINK "${_tavix_target}" "${PROJECT_BINARY_DIR}/install-bin/tavix" SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/install-bin/tavix DESTINATION ${CMAKE_INSTALL_BINDIR})
# written by install-begin.cmake for the prefix of this install
install(FILES ${PROJECT_BINARY_DIR}/install-desktop/tavix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY data/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES data/org.tavix.tavix.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(SCRIPT cmake/install-end.cmake)

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${PROJECT_BINARY_DIR}/install_manifest.txt
          -DMADE_DIRS=${PROJECT_BINARY_DIR}/install_made_dirs.txt -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing what install_manifest.txt lists, and the folders the install made"
  VERBATIM)
