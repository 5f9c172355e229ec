# Framework-free tests built a second time on their own with a sanitizer (ThreadSanitizer for the
# thread tests, AddressSanitizer for the test support that has to stay out of its way). Only their
# own sources go in, so this costs seconds, not a second build of the framework. A build that is
# sanitized as a whole (KORVANE_TSAN, KORVANE_ASAN) adds none of them.
# Included from tests/CMakeLists.txt.

option(KORVANE_SANITIZED_THREAD_TESTS "Run the framework-free thread tests under ThreadSanitizer" ON)

if(KORVANE_SANITIZED_THREAD_TESTS AND NOT KORVANE_TSAN AND NOT KORVANE_ASAN)
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS "-fsanitize=thread")
    set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=thread")
    check_cxx_source_compiles("#include <thread>
int main() { std::thread t ([] {}); t.join(); }" KORVANE_HAVE_TSAN)
    set(CMAKE_REQUIRED_FLAGS "-fsanitize=address")
    set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=address")
    check_cxx_source_compiles("#include <vector>
int main() { std::vector<int> v (3); return v[1]; }" KORVANE_HAVE_ASAN)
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
    if(NOT KORVANE_SANITIZED_THREAD_TESTS OR KORVANE_TSAN OR KORVANE_ASAN)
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

# korvane_add_address_sanitized_test(<test name> <executable> SOURCES <files...> [ARGS <gtest args...>])
function(korvane_add_address_sanitized_test test_name target)
    if(NOT KORVANE_SANITIZED_THREAD_TESTS OR KORVANE_TSAN OR KORVANE_ASAN)
        return()
    endif()
    if(NOT KORVANE_HAVE_ASAN)
        message(STATUS "AddressSanitizer not available: ${test_name} does not run")
        return()
    endif()

    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;ARGS")
    add_executable(${target} ${arg_SOURCES})
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/source" "${PROJECT_SOURCE_DIR}/tests")
    target_compile_options(${target} PRIVATE -fsanitize=address -fno-omit-frame-pointer -O1 -g)
    target_link_options(${target} PRIVATE -fsanitize=address)
    target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main)

    add_test(NAME ${test_name} COMMAND $<TARGET_FILE:${target}> ${arg_ARGS})
    set_tests_properties(${test_name} PROPERTIES
        LABELS "sanitizer"
        TIMEOUT 120
        ENVIRONMENT "ASAN_OPTIONS=halt_on_error=1")
endfunction()
