# The application's folder tree, laid out alike in the build tree and in an installed copy,
# so that the bundle lookup finds it from the executable's location:
#   bin/                          the application executable
#   libexec/tarmelo/              programs the application runs itself (the trace reader)
#   share/tarmelo/Info.plist      names, versions, build number and document types
#   share/tarmelo/resources/      the files of resources/ (a link to them in the build tree)

set(TARMELO_BUILD_NUMBER 1 CACHE STRING "Integer build number of the application (CFBundleVersion)")
if(NOT TARMELO_BUILD_NUMBER MATCHES "^[0-9]+$")
    message(FATAL_ERROR "TARMELO_BUILD_NUMBER must be a non-negative integer, not '${TARMELO_BUILD_NUMBER}'")
endif()

set(TARMELO_SHARE_DIR share/tarmelo)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

configure_file(${CMAKE_CURRENT_LIST_DIR}/Info.plist.in
    ${CMAKE_BINARY_DIR}/${TARMELO_SHARE_DIR}/Info.plist @ONLY)

# A link rather than a copy: edits to the resources (scripts, interface files) take effect
# in the build tree at once.
add_custom_target(bundle_resources ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/${TARMELO_SHARE_DIR}
    COMMAND ${CMAKE_COMMAND} -E create_symlink ${PROJECT_SOURCE_DIR}/resources
        ${CMAKE_BINARY_DIR}/${TARMELO_SHARE_DIR}/resources
    COMMENT "Linking the bundle resources into the build tree"
    VERBATIM)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/
    DESTINATION ${TARMELO_SHARE_DIR}/resources USE_SOURCE_PERMISSIONS)
install(FILES ${CMAKE_BINARY_DIR}/${TARMELO_SHARE_DIR}/Info.plist
    DESTINATION ${TARMELO_SHARE_DIR})
