#include "ui/foundation/CachedAccountText.h"

namespace
{
// One short lock per read or write: a reader gets the whole old or the whole new text, and
// its copy (a reference-counted string) stays valid after the slot changes.
struct Slot
{
    juce::SpinLock lock;
    juce::String text;
};

Slot& slot()
{
    static Slot s;
    return s;
}
} // namespace

void setCachedAccountText (const juce::String& text)
{
    juce::String previous;

    {
        const juce::SpinLock::ScopedLockType sl (slot().lock);
        previous = std::exchange (slot().text, text);
    }
    // The old text is released outside the lock.
}

juce::String getCachedAccountText()
{
    const juce::SpinLock::ScopedLockType sl (slot().lock);
    return slot().text;
}
