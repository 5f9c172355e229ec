# ThreadSanitizer on the audio path, the displays and the graph windows only, in a build folder of
# its own (instrumenting everything takes hours):
#   cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_TESTS=ON \
#         -DKORVANE_BUILD_BENCHMARKS=OFF -DCMAKE_PROJECT_INCLUDE=$PWD/cmake/PartialThreadSanitizer.cmake
#   cmake --build build-tsan --target korvane_tests
#   TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1" setarch "$(uname -m)" -R xvfb-run -a \
#         build-tsan/tests/korvane_tests --gtest_filter='GraphWindows.*'
# Everything else keeps the plain flags (and the compiler cache of the plain build); the test
# program links the sanitizer runtime, so the uninstrumented rest can hide races but not invent them.
function(korvane_partial_tsan)
    set(flags -fsanitize=thread -g -O1)
    set(dirs source/processor source/engine source/analysis source/core source/ui/graphs
             source/ui/windows source/ui/displays source/ui/meters source/ui/editor)
    set(libsrc)
    foreach(d IN LISTS dirs)
        file(GLOB_RECURSE found "${CMAKE_SOURCE_DIR}/${d}/*.cpp")
        list(APPEND libsrc ${found})
    endforeach()
    list(APPEND libsrc "${CMAKE_SOURCE_DIR}/source/ui/foundation/ShowingWatcher.cpp"
                       "${CMAKE_SOURCE_DIR}/source/ui/foundation/SliderAndComboAttachments.cpp")
    # The framework's threads signal their end through its own atomics (a joining owner polls
    # them): uninstrumented, every member a worker thread touched looks raced when it is freed.
    get_target_property(juceCore juce::juce_core INTERFACE_SOURCES)
    list(FILTER juceCore INCLUDE REGEX "juce_core\\.cpp$")
    list(APPEND libsrc ${juceCore})
    message(STATUS "partial TSan: framework core ${juceCore}")
    set_source_files_properties(${libsrc} DIRECTORY "${CMAKE_SOURCE_DIR}"
        PROPERTIES COMPILE_OPTIONS "${flags}" SKIP_PRECOMPILE_HEADERS ON)
    file(GLOB_RECURSE testsrc "${CMAKE_SOURCE_DIR}/tests/ui/graphs/*.cpp"
         "${CMAKE_SOURCE_DIR}/tests/ui/windows/*.cpp" "${CMAKE_SOURCE_DIR}/tests/support/*.cpp")
    set_source_files_properties(${testsrc} DIRECTORY "${CMAKE_SOURCE_DIR}/tests"
        PROPERTIES COMPILE_OPTIONS "${flags}" SKIP_PRECOMPILE_HEADERS ON)
    set_property(TARGET korvane_tests APPEND PROPERTY LINK_OPTIONS -fsanitize=thread)
    list(LENGTH libsrc n1)
    list(LENGTH testsrc n2)
    message(STATUS "partial TSan: ${n1} library and ${n2} test sources")
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL korvane_partial_tsan)
