# Install step: writes the desktop entry with the installed executable's path, then brings
# the desktop's file-type, application and icon caches of the prefix up to date. A staged
# install (DESTDIR) leaves the caches to its package's triggers.
#   TARMELO_DESKTOP_ENTRY: the generated entry, naming the executable @TARMELO_EXECUTABLE@
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
get_filename_component(entry_name "${TARMELO_DESKTOP_ENTRY}" NAME_WLE)
set(entry "${prefix}/share/applications/${entry_name}")

set(TARMELO_EXECUTABLE "${CMAKE_INSTALL_PREFIX}/bin/tarmelo")
# The entry's quoting rules: a path with blanks is quoted, and inside quotes these four
# characters are escaped.
if(TARMELO_EXECUTABLE MATCHES "[ \t\"`$\\\\]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" TARMELO_EXECUTABLE "${TARMELO_EXECUTABLE}")
    set(TARMELO_EXECUTABLE "\"${TARMELO_EXECUTABLE}\"")
endif()
message(STATUS "Installing: ${entry}")
configure_file("${TARMELO_DESKTOP_ENTRY}" "${entry}" @ONLY)

if("$ENV{DESTDIR}" STREQUAL "")
    find_program(update_mime_database update-mime-database)
    find_program(update_desktop_database update-desktop-database)
    find_program(gtk_update_icon_cache gtk-update-icon-cache)
    if(update_mime_database)
        execute_process(COMMAND "${update_mime_database}" "${prefix}/share/mime")
    endif()
    if(update_desktop_database)
        execute_process(COMMAND "${update_desktop_database}" -q "${prefix}/share/applications")
    endif()
    if(gtk_update_icon_cache AND EXISTS "${prefix}/share/icons/hicolor/index.theme")
        execute_process(COMMAND "${gtk_update_icon_cache}" -q -t "${prefix}/share/icons/hicolor")
    endif()
endif()
