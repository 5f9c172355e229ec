#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

// Guards against a project header in the library's precompiled header: it would reach every
// source file without an include of its own, where the include-layer check cannot see it, and an
// engine file could use the processor unnoticed.
TEST (PrecompiledHeader, TheLibrarysHoldsOnlyFrameworkAndStandardHeaders)
{
    const auto header = juce::File (TestPaths::buildDir()).getChildFile ("CMakeFiles/KorvaneLimiter.dir/cmake_pch.hxx");
    if (! header.existsAsFile())
        GTEST_SKIP() << "this build precompiles no header";

    const auto sourceRoot = juce::File (TestPaths::sourceDir()).getChildFile ("source");
    int includes = 0;
    for (auto line : juce::StringArray::fromLines (header.loadFileAsString()))
    {
        line = line.trim();
        if (! line.startsWith ("#"))
            continue;
        const auto directive = line.substring (1).trimStart();
        if (! directive.startsWith ("include"))
            continue;
        ++includes;
        const auto target = directive.fromFirstOccurrenceOf ("include", false, false).trim();
        SCOPED_TRACE (target.toStdString());
        EXPECT_TRUE (target.startsWith ("<") && target.endsWith (">")) << "a framework or standard header is included with <>";
        const auto path = target.substring (1, target.length() - 1);
        EXPECT_FALSE (path.isEmpty());
        EXPECT_FALSE (sourceRoot.getChildFile (path).exists()) << "a header of the library's own source tree";
        EXPECT_FALSE (path.startsWith ("/") || path.startsWith (".")) << "a path outside the include folders";
    }
    EXPECT_GT (includes, 0) << "no include found in " << header.getFullPathName();
}
