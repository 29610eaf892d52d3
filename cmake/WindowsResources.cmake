# SPDX-License-Identifier: GPL-3.0-or-later
# tamers2_windows_resources(TARGET "Description")
# On Windows, gives a program the application icon and a version resource, so
# that Explorer shows both. Does nothing elsewhere.
function(tamers2_windows_resources target description)
    if(NOT WIN32)
        return()
    endif()
    set(TAMERS2_RC_ICON "${PROJECT_SOURCE_DIR}/data/tamers2.ico")
    set(TAMERS2_RC_DESCRIPTION "${description}")
    set(TAMERS2_RC_NAME "${target}")
    set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
    configure_file("${PROJECT_SOURCE_DIR}/data/windows/version.rc.in" "${rc}" @ONLY)
    target_sources(${target} PRIVATE "${rc}")
endfunction()
