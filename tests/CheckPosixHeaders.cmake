# Fails when a file of src/ outside the platform files includes a POSIX
# header, so that the same sources build where there is none (Windows).
#   cmake -DSOURCE_DIR=<project> -P CheckPosixHeaders.cmake
#
# The platform files: the tool's terminal check and its stop requests (each
# with a POSIX and a Windows branch), and the pseudo-terminal simulator,
# built only where pseudo-terminals exist.
cmake_minimum_required(VERSION 3.21)

set(platform_files
    src/cli/PlatformConsole.cpp
    src/cli/PlatformInterrupts.cpp
    src/sim/PseudoTerminal.cpp
    src/sim/SimInstrument.cpp
    src/sim/main.cpp
)
# Headers of POSIX and of Linux, by name; <csignal> and the other C++
# headers are everywhere.
set(posix_header_regex
    "^[ \t]*#[ \t]*include[ \t]*[<\"](unistd|termios|pty|signal|fcntl|poll|pthread|dirent|dlfcn|pwd|grp|spawn|semaphore|syslog|utmp|libgen|glob|iconv|sys/[A-Za-z0-9_]+|linux/[A-Za-z0-9_/]+|netinet/[A-Za-z0-9_]+|arpa/[A-Za-z0-9_]+)\\.h[>\"]")

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
list(SORT sources)
set(offenders "")
foreach(source IN LISTS sources)
    if(source IN_LIST platform_files)
        continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "${posix_header_regex}")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        list(APPEND offenders "${source}: ${line}")
    endforeach()
endforeach()

list(LENGTH sources checked)
if(offenders)
    list(JOIN offenders "\n  " shown)
    message(FATAL_ERROR "POSIX headers outside the platform files:\n  ${shown}")
endif()
foreach(platform_file IN LISTS platform_files)
    if(NOT EXISTS "${SOURCE_DIR}/${platform_file}")
        message(FATAL_ERROR "the platform file ${platform_file} is gone: update the list")
    endif()
endforeach()
message(STATUS "${checked} files of src/ checked: POSIX headers only in the platform files")
