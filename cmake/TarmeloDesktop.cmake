# The application on the desktop: an installed copy gets a desktop entry, a shared-mime-info
# type for every document type of Info.plist (so that each format opens by double-click)
# and its icon. The entry and the types are generated from Info.plist at build time.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(TARMELO_APP_ID org.tarmelo.Tarmelo)
set(TARMELO_DESKTOP_DIR ${CMAKE_BINARY_DIR}/desktop)
set(tarmelo_desktop_template ${CMAKE_CURRENT_LIST_DIR}/desktop/${TARMELO_APP_ID}.desktop.in)
set(tarmelo_desktop_generator ${CMAKE_CURRENT_LIST_DIR}/generate-desktop-files.py)
set(tarmelo_info_plist ${CMAKE_BINARY_DIR}/${TARMELO_SHARE_DIR}/Info.plist)

add_custom_command(
    OUTPUT ${TARMELO_DESKTOP_DIR}/${TARMELO_APP_ID}.desktop.in
           ${TARMELO_DESKTOP_DIR}/${TARMELO_APP_ID}.xml
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TARMELO_DESKTOP_DIR}
    COMMAND Python3::Interpreter ${tarmelo_desktop_generator} ${tarmelo_info_plist}
            ${tarmelo_desktop_template} ${TARMELO_DESKTOP_DIR}/${TARMELO_APP_ID}.desktop.in
            ${TARMELO_DESKTOP_DIR}/${TARMELO_APP_ID}.xml
    DEPENDS ${tarmelo_desktop_generator} ${tarmelo_desktop_template} ${tarmelo_info_plist}
    COMMENT "Generating the desktop entry and file types from Info.plist"
    VERBATIM)
add_custom_target(desktop_files ALL
    DEPENDS ${TARMELO_DESKTOP_DIR}/${TARMELO_APP_ID}.desktop.in
            ${TARMELO_DESKTOP_DIR}/${TARMELO_APP_ID}.xml)

install(FILES ${TARMELO_DESKTOP_DIR}/${TARMELO_APP_ID}.xml DESTINATION share/mime/packages)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/${TARMELO_APP_ID}.svg
    DESTINATION share/icons/hicolor/scalable/apps)
foreach(size 48 128)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/${TARMELO_APP_ID}-${size}.png
        DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${TARMELO_APP_ID}.png)
endforeach()

# The entry names the executable by its installed path, known only once the prefix is.
install(CODE "set(TARMELO_DESKTOP_ENTRY \"${TARMELO_DESKTOP_DIR}/${TARMELO_APP_ID}.desktop.in\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/desktop/InstallDesktopEntry.cmake)
