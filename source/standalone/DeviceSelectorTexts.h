#pragma once

#include <juce_core/juce_core.h>

/** The framework's audio device selector words its labels in English through its own
    translation table; this fills that table from the current language of the LocaleManager (and
    clears it for English), so a selector built afterwards speaks the user's language. Message
    thread; affects every selector built later in the process. */
namespace DeviceSelectorTexts
{
void installForCurrentLanguage();
}
