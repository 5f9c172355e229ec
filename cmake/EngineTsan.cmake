# The engine's framework-free thread tests (settings record, reset request), built a second
# time on their own with ThreadSanitizer. Only those sources go in, so this costs seconds.
# Included from tests/CMakeLists.txt.

option(KORVANE_ENGINE_TSAN_TEST "Run the engine's thread tests under ThreadSanitizer" ON)

if(KORVANE_ENGINE_TSAN_TEST AND NOT KORVANE_TSAN)
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS "-fsanitize=thread")
    set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=thread")
    check_cxx_source_compiles("#include <thread>
int main() { std::thread t ([] {}); t.join(); }" KORVANE_ENGINE_HAVE_TSAN)
    unset(CMAKE_REQUIRED_FLAGS)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)

    if(KORVANE_ENGINE_HAVE_TSAN)
        add_executable(korvane_engine_tsan
            "${PROJECT_SOURCE_DIR}/source/engine/EngineSettings.cpp"
            "${PROJECT_SOURCE_DIR}/tests/engine/EngineSettingsThreadedTest.cpp"
            "${PROJECT_SOURCE_DIR}/tests/engine/EngineResetRequestTest.cpp")
        target_include_directories(korvane_engine_tsan PRIVATE
            "${PROJECT_SOURCE_DIR}/source" "${PROJECT_SOURCE_DIR}/tests")
        target_compile_options(korvane_engine_tsan PRIVATE -fsanitize=thread -O1 -g)
        target_link_options(korvane_engine_tsan PRIVATE -fsanitize=thread)
        target_link_libraries(korvane_engine_tsan PRIVATE GTest::gtest GTest::gtest_main)

        # As for the analysis check: no address randomisation, which older sanitizer runtimes
        # do not accept on newer kernels.
        find_program(KORVANE_SETARCH setarch)
        if(KORVANE_SETARCH)
            set(engine_tsan_launch "${KORVANE_SETARCH}" "${CMAKE_SYSTEM_PROCESSOR}" -R)
        endif()
        add_test(NAME EngineThreaded.UnderThreadSanitizer
            COMMAND ${engine_tsan_launch} $<TARGET_FILE:korvane_engine_tsan> --gtest_filter=*Threaded*)
        set_tests_properties(EngineThreaded.UnderThreadSanitizer PROPERTIES
            LABELS "threaded;sanitizer"
            TIMEOUT 120
            ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1")
    endif()
endif()
