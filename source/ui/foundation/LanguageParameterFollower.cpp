#include "ui/foundation/LanguageParameterFollower.h"

#include "ui/foundation/LocaleManager.h"

namespace
{
constexpr const char* languageParameterId = "current_language";
}

LanguageParameterFollower::LanguageParameterFollower (juce::AudioProcessorValueTreeState& p, LocaleManager& m)
    : parameters (p)
    , manager (m)
{
    parameters.addParameterListener (languageParameterId, this);
}

LanguageParameterFollower::~LanguageParameterFollower()
{
    parameters.removeParameterListener (languageParameterId, this);
    cancelPendingUpdate();
}

void LanguageParameterFollower::parameterChanged (const juce::String&, float newValue)
{
    // This may be the audio thread: store the value and leave the switch to the message thread,
    // posting from it only (a post allocates and locks).
    pendingIndex.store (juce::roundToInt (newValue));

    if (juce::Thread::getCurrentThreadId() == messageThreadId)
        triggerAsyncUpdate();
    else
        pendingOffMessageThread.store (true);
}

void LanguageParameterFollower::handleAsyncUpdate()
{
    const auto codes = LocaleManager::getAvailableLanguageCodes();
    const auto index = pendingIndex.load();
    const auto& code = codes.getReference (juce::isPositiveAndBelow (index, codes.size()) ? index : 0);

    if (manager.getCurrentLanguage() != code)
        manager.loadEmbeddedLanguage (code);
}
