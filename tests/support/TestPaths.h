#pragma once

// The source tree and the output folder of the build that compiled the tests. They are defined
// in one generated file, so no other test object carries an absolute path and the compiler cache
// can share them between checkouts.
namespace TestPaths
{
const char* sourceDir();
const char* buildDir();
const char* outputDir();
} // namespace TestPaths

#define KORVANE_SOURCE_DIR TestPaths::sourceDir()
#define KORVANE_TEST_OUTPUT_DIR TestPaths::outputDir()
