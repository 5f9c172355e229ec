# The analysis worker's thread test, built a second time on its own with ThreadSanitizer.
# Only the framework-free analysis sources go in, so this costs seconds, not a second build of
# the framework. Included from tests/CMakeLists.txt.

option(KORVANE_ANALYSIS_TSAN_TEST "Run the analysis worker's thread test under ThreadSanitizer" ON)

if(KORVANE_ANALYSIS_TSAN_TEST AND NOT KORVANE_TSAN)
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS "-fsanitize=thread")
    set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=thread")
    check_cxx_source_compiles("#include <thread>
int main() { std::thread t ([] {}); t.join(); }" KORVANE_HAVE_TSAN)
    unset(CMAKE_REQUIRED_FLAGS)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)

    if(KORVANE_HAVE_TSAN)
        set(analysis_dir "${PROJECT_SOURCE_DIR}/source/analysis")
        add_executable(korvane_analysis_tsan
            "${analysis_dir}/AnalysisWorker.cpp"
            "${analysis_dir}/FixedFirBank.cpp"
            "${analysis_dir}/GeneratedAnalysisCore.cpp"
            "${analysis_dir}/KWeightingFilter.cpp"
            "${analysis_dir}/LoudnessStatistics.cpp"
            "${PROJECT_SOURCE_DIR}/tests/analysis/AnalysisWorkerThreadedTest.cpp")
        target_include_directories(korvane_analysis_tsan PRIVATE
            "${PROJECT_SOURCE_DIR}/source" "${PROJECT_SOURCE_DIR}/tests")
        target_compile_options(korvane_analysis_tsan PRIVATE -fsanitize=thread -O1 -g)
        target_link_options(korvane_analysis_tsan PRIVATE -fsanitize=thread)
        target_link_libraries(korvane_analysis_tsan PRIVATE GTest::gtest GTest::gtest_main)

        # Newer kernels randomise mappings more widely than older sanitizer runtimes accept;
        # running without address randomisation keeps the check working there.
        find_program(KORVANE_SETARCH setarch)
        if(KORVANE_SETARCH)
            set(tsan_launch "${KORVANE_SETARCH}" "${CMAKE_SYSTEM_PROCESSOR}" -R)
        endif()
        # The keep-up case measures throughput, which the sanitizer's slowdown makes meaningless;
        # the plain build runs it.
        add_test(NAME AnalysisWorkerThreaded.UnderThreadSanitizer
            COMMAND ${tsan_launch} $<TARGET_FILE:korvane_analysis_tsan>
                    --gtest_filter=-AnalysisWorkerThreaded.KeepsUpWithAudioAt384k)
        set_tests_properties(AnalysisWorkerThreaded.UnderThreadSanitizer PROPERTIES
            LABELS "threaded;sanitizer"
            TIMEOUT 120
            ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1")
    else()
        message(STATUS "ThreadSanitizer not available: the analysis thread test runs without it")
    endif()
endif()
