find_program(KORVANE_CCACHE ccache)
if(KORVANE_CCACHE)
    message(STATUS "Using ccache: ${KORVANE_CCACHE}")
    # Precompiled headers: ccache cannot see the defines and time macros inside a precompiled
    # header, and the header is always newer than the build's start, so it would otherwise
    # compile every file that uses one.
    set(korvane_ccache_launcher "${CMAKE_COMMAND}" -E env
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        "${KORVANE_CCACHE}")
    set(CMAKE_C_COMPILER_LAUNCHER ${korvane_ccache_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${korvane_ccache_launcher})
endif()
