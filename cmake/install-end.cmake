# Run by `cmake --install` after it copied: records the folders this install made (with those of an
# earlier install that are still there) for the uninstall, and refreshes the desktop's caches so
# that "Open with" offers the player at once. A staged install (DESTDIR) leaves the caches to the
# package's own triggers.
include(${CMAKE_CURRENT_LIST_DIR}/desktop-caches.cmake)

set(made)
if(EXISTS "${TAVIX_MADE_DIRS_FILE}")
  file(STRINGS "${TAVIX_MADE_DIRS_FILE}" earlier)
  foreach(dir ${earlier})
    if(IS_DIRECTORY "${dir}")
      list(APPEND made "${dir}")
    endif()
  endforeach()
endif()
foreach(dir ${TAVIX_MISSING_DIRS})
  if(IS_DIRECTORY "${dir}")
    list(APPEND made "${dir}")
  endif()
endforeach()
list(REMOVE_DUPLICATES made)
list(JOIN made "\n" lines)
file(WRITE "${TAVIX_MADE_DIRS_FILE}" "${lines}\n")

if("$ENV{DESTDIR}" STREQUAL "")
  tavix_full_path(applications "${TAVIX_APPLICATIONS_DIR}")
  tavix_full_path(theme "${TAVIX_ICON_THEME_DIR}")
  tavix_refresh_desktop_caches("${applications}" "${theme}")
endif()
