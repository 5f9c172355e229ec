#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One `#include` (or `#include_next`, `#import`) that the compiler reads. */
struct IncludeDirective
{
    int line = 0; // 1-based physical line where the directive starts
    juce::String path; // between the quotes or angle brackets; empty when the operand is a macro
    juce::String operand; // everything after the directive's name, trimmed
    bool angled = false;
};

/** The includes of a source text, read as the compiler reads them: comments and line splices
    removed first, string literals kept whole, and `#if 0` blocks (and the `#else` of `#if 1`)
    skipped. Other conditions count as taken. */
std::vector<IncludeDirective> readIncludeDirectives (const juce::String& source);
