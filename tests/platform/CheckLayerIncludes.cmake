# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source file under ROOT/src includes a header of a layer its own
# layer may not use, so the layers' direction is held by a test and not only
# by what happens to link. Each row: a layer, then the layers it may include.
#   cmake -DROOT=<tree> -P CheckLayerIncludes.cmake

cmake_minimum_required(VERSION 3.21)

# The history is three layers of its own folders: what it is (core, Qt Core
# only), its store in SQL, and the lab's server; nothing else lives in
# history/ itself.
set(layers texts protocol model link history/core history/sql history/server print sim app cli ui)
set(history history/core history/sql history/server)
set(may_texts    texts)
set(may_protocol protocol)
set(may_model    texts model)
set(may_link     texts protocol model link)
set(may_history/core   texts model history/core)
set(may_history/sql    texts model history/core history/sql)
set(may_history/server texts model history/core history/sql history/server)
# Reports on paper: Qt Gui only, below both front ends; they draw the
# history's reports, not its store.
set(may_print    texts model history/core print)
# The simulator implements the serial-port seam and nothing else of the link.
set(may_sim      texts protocol model link sim)
set(may_app      texts protocol model link ${history} app)
set(may_cli      texts protocol model link ${history} print sim app cli)
set(may_ui       texts protocol model link ${history} print sim app ui)

# A file's layer, or an include's: its first folder, and for the history the
# part below it too.
function(layer_of path out)
    string(REGEX MATCH "^history/[^/]+/" part "${path}")
    if(part)
        string(REGEX REPLACE "/$" "" part "${part}")
        set(${out} "${part}" PARENT_SCOPE)
    else()
        string(REGEX MATCH "^[^/]+" part "${path}")
        set(${out} "${part}" PARENT_SCOPE)
    endif()
endfunction()

set(problems "")
file(GLOB_RECURSE sources RELATIVE "${ROOT}/src" "${ROOT}/src/*.h" "${ROOT}/src/*.cpp")
list(SORT sources)
foreach(source IN LISTS sources)
    layer_of("${source}" layer)
    if(NOT layer IN_LIST layers)
        string(APPEND problems "  src/${source}: in a folder that is no layer (add its row)\n")
        continue()
    endif()
    file(STRINGS "${ROOT}/src/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z]+/")
    foreach(line IN LISTS includes)
        string(REGEX MATCH "\"([^\"]+)\"" _ "${line}")
        layer_of("${CMAKE_MATCH_1}" used)
        # "history/X.h" outside the three parts is no layer's: refused as well.
        if(used STREQUAL "history" OR (used IN_LIST layers AND NOT used IN_LIST may_${layer}))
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
