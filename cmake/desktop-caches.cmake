# The desktop's caches over an applications folder and an icon theme: the MIME cache that "Open
# with" reads, and the icon cache only where the theme keeps one (a theme without an index or a
# cache is read as it lies). Missing tools are skipped: the desktop then reads the files themselves.
function(tavix_refresh_desktop_caches applications theme)
  find_program(TAVIX_UPDATE_DESKTOP_DATABASE update-desktop-database)
  if(TAVIX_UPDATE_DESKTOP_DATABASE AND IS_DIRECTORY "${applications}")
    execute_process(COMMAND "${TAVIX_UPDATE_DESKTOP_DATABASE}" -q "${applications}")
  endif()
  find_program(TAVIX_GTK_UPDATE_ICON_CACHE gtk-update-icon-cache)
  if(TAVIX_GTK_UPDATE_ICON_CACHE AND (EXISTS "${theme}/index.theme" OR EXISTS "${theme}/icon-theme.cache"))
    execute_process(COMMAND "${TAVIX_GTK_UPDATE_ICON_CACHE}" -q -t -f "${theme}")
  endif()
endfunction()

# Files the refresh may leave in a folder that held nothing else.
set(TAVIX_DESKTOP_CACHES mimeinfo.cache icon-theme.cache)
