# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source file under ROOT/src that is not one of PLATFORM_FILES
# includes a header of one system (POSIX or Windows), or when a listed
# platform file is missing, so the list cannot go stale.
#   cmake -DROOT=<tree> -DPLATFORM_FILES=<a;b> -P CheckPlatformHeaders.cmake
# With -DHEADERS=<regex> -DWHAT=<words> -DHINT=<words>, the same for other
# headers that only the listed files may include.

cmake_minimum_required(VERSION 3.21)

# <csignal>, <cerrno> and the like are standard C++ and stay allowed.
set(system_header "(unistd|termios|pty|poll|signal|fcntl|pthread|dirent|dlfcn|grp|pwd|sys/[^>\"]+|windows|io|conio|winbase|winsock2)\\.h")
set(what "System headers outside the platform files, or a missing platform file")
set(hint "Move the code into a platform file of its own and list it in tests/platform/CMakeLists.txt.")
if(DEFINED HEADERS)
    set(system_header "${HEADERS}")
    set(what "${WHAT}")
    set(hint "${HINT}")
endif()

set(problems "")
foreach(listed IN LISTS PLATFORM_FILES)
    if(NOT EXISTS "${ROOT}/${listed}")
        string(APPEND problems "  ${listed}: listed as a platform file but missing\n")
    endif()
endforeach()

file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/src/*.h" "${ROOT}/src/*.cpp")
list(SORT sources)
foreach(source IN LISTS sources)
    if(source IN_LIST PLATFORM_FILES)
        continue()
    endif()
    file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
        if(line MATCHES "[<\"]${system_header}[>\"]")
            string(STRIP "${line}" line)
            string(APPEND problems "  ${source}: ${line}\n")
        endif()
    endforeach()
endforeach()

if(problems)
    message(FATAL_ERROR "${what}:\n${problems}" "${hint}")
endif()
