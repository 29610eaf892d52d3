# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source file under ROOT/src includes a header of a layer its own
# layer may not use, so the layers' direction is held by a test and not only
# by what happens to link. Each row: a layer, then the layers it may include.
#   cmake -DROOT=<tree> -P CheckLayerIncludes.cmake

cmake_minimum_required(VERSION 3.21)

set(layers texts protocol model link history print sim app cli ui)
set(may_texts    texts)
set(may_protocol protocol)
set(may_model    texts model)
set(may_link     texts protocol model link)
set(may_history  texts model history)
# Reports on paper: Qt Gui only, below both front ends.
set(may_print    texts model print)
# The simulator implements the serial-port seam and nothing else of the link.
set(may_sim      texts protocol model link sim)
set(may_app      texts protocol model link history app)
set(may_cli      texts protocol model link history print sim app cli)
set(may_ui       texts protocol model link history print sim app ui)

set(problems "")
file(GLOB_RECURSE sources RELATIVE "${ROOT}/src" "${ROOT}/src/*.h" "${ROOT}/src/*.cpp")
list(SORT sources)
foreach(source IN LISTS sources)
    string(REGEX MATCH "^[^/]+" layer "${source}")
    if(NOT layer IN_LIST layers)
        string(APPEND problems "  src/${source}: in a folder that is no layer (add its row)\n")
        continue()
    endif()
    file(STRINGS "${ROOT}/src/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z]+/")
    foreach(line IN LISTS includes)
        string(REGEX MATCH "\"([a-z]+)/" _ "${line}")
        set(used "${CMAKE_MATCH_1}")
        if(used IN_LIST layers AND NOT used IN_LIST may_${layer})
            string(STRIP "${line}" line)
            string(REPLACE ";" ", " allowed "${may_${layer}}")
            string(APPEND problems "  src/${source}: ${line} (${layer} may include ${allowed})\n")
        endif()
    endforeach()
endforeach()

if(problems)
    message(FATAL_ERROR "Includes against the layers' direction:\n${problems}"
                        "Move the rule down to a layer both sides may use (see README, Layout).")
endif()
