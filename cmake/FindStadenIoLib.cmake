# Finds Staden io_lib (Debian: libstaden-read-dev), which ships no pkg-config file.
# Defines the imported target StadenIoLib::StadenIoLib.
#
# The libraries come from "io_lib-config --libs" when that script exists, so a static
# library gets its dependencies too; otherwise the library alone is linked (the shared
# library names its own dependencies).

find_path(StadenIoLib_INCLUDE_DIR NAMES io_lib/Read.h)
find_library(StadenIoLib_LIBRARY NAMES staden-read read)
find_program(StadenIoLib_CONFIG NAMES io_lib-config)

set(_staden_dependencies "")
if(StadenIoLib_CONFIG)
    execute_process(COMMAND "${StadenIoLib_CONFIG}" --libs
        OUTPUT_VARIABLE _staden_flags OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE _staden_result ERROR_QUIET)
    if(_staden_result EQUAL 0)
        separate_arguments(_staden_flags UNIX_COMMAND "${_staden_flags}")
        set(_staden_dirs "")
        foreach(_flag IN LISTS _staden_flags)
            if(_flag MATCHES "^-L(.+)$")
                list(APPEND _staden_dirs "${CMAKE_MATCH_1}")
            endif()
        endforeach()
        foreach(_flag IN LISTS _staden_flags)
            # Only libraries: the script also repeats the hardening flags of its own build.
            if(NOT _flag MATCHES "^-l(.+)$")
                continue()
            endif()
            set(_name "${CMAKE_MATCH_1}")
            if(NOT _name MATCHES "^(staden-read|read)$")
                find_library(_staden_dependency_${_name} NAMES ${_name} HINTS ${_staden_dirs})
                if(_staden_dependency_${_name})
                    list(APPEND _staden_dependencies "${_staden_dependency_${_name}}")
                else()
                    list(APPEND _staden_dependencies "${_name}")
                endif()
            endif()
        endforeach()
    endif()
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(StadenIoLib
    REQUIRED_VARS StadenIoLib_LIBRARY StadenIoLib_INCLUDE_DIR)

if(StadenIoLib_FOUND AND NOT TARGET StadenIoLib::StadenIoLib)
    add_library(StadenIoLib::StadenIoLib UNKNOWN IMPORTED)
    set_target_properties(StadenIoLib::StadenIoLib PROPERTIES
        IMPORTED_LOCATION "${StadenIoLib_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${StadenIoLib_INCLUDE_DIR}"
        INTERFACE_LINK_LIBRARIES "${_staden_dependencies}")
endif()
mark_as_advanced(StadenIoLib_INCLUDE_DIR StadenIoLib_LIBRARY StadenIoLib_CONFIG)
