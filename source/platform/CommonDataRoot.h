#pragma once

#include <juce_core/juce_core.h>

/** The folder below which the product keeps its machine-wide data: the user's data folder on
    Linux ($XDG_DATA_HOME, else ~/.local/share).

    Returns an empty juce::File when no such folder can be found; callers must then store
    nothing rather than write relative to the working folder. Any thread.
*/
juce::File getCommonDataRoot();

/** Points getCommonDataRoot() at another folder while it lives (tests, portable set-ups).
    Overrides nest; the previous root comes back on destruction. */
class ScopedDataRootOverride
{
public:
    explicit ScopedDataRootOverride (const juce::File& root);
    ~ScopedDataRootOverride();

private:
    juce::File previous;
    bool hadPrevious = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedDataRootOverride)
};
