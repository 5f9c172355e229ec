#pragma once

#include <juce_core/juce_core.h>

/** The upper-case form of a text as captions show it, the same in every process.

    The framework's conversion asks the C library, which in the "C" locale of a program that
    never chose one (the stand-alone program, many hosts) leaves every letter outside ASCII as
    it is: "réglages" became "RéGLAGES" and Russian captions stayed lower case. Latin, Greek
    and Cyrillic letters are mapped here; anything else goes to the framework's conversion. */
juce::String toDisplayUpperCase (const juce::String& text);

/** The upper-case form of one character (itself when it has none). */
juce::juce_wchar toDisplayUpperCase (juce::juce_wchar c) noexcept;
