# Framework-free thread tests built a second time on their own with ThreadSanitizer. Only their
# own sources go in, so this costs seconds, not a second build of the framework.
# Included from tests/CMakeLists.txt.

option(KORVANE_SANITIZED_THREAD_TESTS "Run the framework-free thread tests under ThreadSanitizer" ON)

if(KORVANE_SANITIZED_THREAD_TESTS AND NOT KORVANE_TSAN)
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS "-fsanitize=thread")
    set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=thread")
    check_cxx_source_compiles("#include <thread>
int main() { std::thread t ([] {}); t.join(); }" KORVANE_HAVE_TSAN)
    unset(CMAKE_REQUIRED_FLAGS)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)

    # Newer kernels randomise mappings more widely than older sanitizer runtimes accept;
    # running without address randomisation keeps the check working there.
    find_program(KORVANE_SETARCH setarch)
    if(KORVANE_SETARCH)
        set(KORVANE_TSAN_LAUNCH "${KORVANE_SETARCH}" "${CMAKE_SYSTEM_PROCESSOR}" -R)
    endif()
endif()

# korvane_add_sanitized_thread_test(<test name> <executable> SOURCES <files...> [ARGS <gtest args...>])
function(korvane_add_sanitized_thread_test test_name target)
    if(NOT KORVANE_SANITIZED_THREAD_TESTS OR KORVANE_TSAN)
        return()
    endif()
    if(NOT KORVANE_HAVE_TSAN)
        message(STATUS "ThreadSanitizer not available: ${test_name} runs only in the plain build")
        return()
    endif()

    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;ARGS")
    add_executable(${target} ${arg_SOURCES})
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/source" "${PROJECT_SOURCE_DIR}/tests")
    target_compile_options(${target} PRIVATE -fsanitize=thread -O1 -g)
    target_link_options(${target} PRIVATE -fsanitize=thread)
    target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main)

    add_test(NAME ${test_name} COMMAND ${KORVANE_TSAN_LAUNCH} $<TARGET_FILE:${target}> ${arg_ARGS})
    set_tests_properties(${test_name} PROPERTIES
        LABELS "threaded;sanitizer"
        TIMEOUT 120
        ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1")
endfunction()
