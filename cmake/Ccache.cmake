find_program(KORVANE_CCACHE ccache)
if(KORVANE_CCACHE)
    message(STATUS "Using ccache: ${KORVANE_CCACHE}")
    # Through a launcher that gives ccache what precompiled headers need (see the script).
    set(korvane_ccache_launcher "${CMAKE_CURRENT_LIST_DIR}/CcacheLauncher.sh" "${KORVANE_CCACHE}")
    set(CMAKE_C_COMPILER_LAUNCHER ${korvane_ccache_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${korvane_ccache_launcher})
endif()
