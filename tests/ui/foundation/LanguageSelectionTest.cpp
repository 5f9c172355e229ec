/*
 * Follows the interface language from the "current_language" parameter to the shared
 * LocaleManager. The first tests read and set the index through the value tree and pick texts from
 * per-language tables. The threaded test then changes the parameter as a host would and waits for
 * the manager to switch and notify its listeners on the message thread. The last test compares
 * lock and allocation counts with and without a LanguageParameterFollower. LocaleManager is one
 * instance for the whole process, so the tests that switch it put it back to English at the end.
 */
#include "ui/foundation/LanguageSelection.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "support/AllocationCounter.h"
#include "support/BareProcessor.h"
#include "support/LockCounter.h"
#include "ui/foundation/LanguageParameterFollower.h"
#include "ui/foundation/LocaleManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace
{
void pumpMessages (int ms = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** Runs the message loop until the condition holds (or 5 s have passed): a poll's timer may be
    late on a loaded machine. */
void pumpMessagesUntil (const std::function<bool()>& condition)
{
    // Returns on success and on timeout alike without telling which, so the caller has to check
    // the result afterwards.
    const auto end = juce::Time::getMillisecondCounter() + 5000;
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        pumpMessages (5);
}

// Keeps each normalised value the parameter reports, in order, so a test can also prove that
// nothing was sent.
struct NormalisedRecorder : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float v) override { values.push_back (v); }
    void parameterGestureChanged (int, bool) override {}
    std::vector<float> values;
};

struct CountingLocaleListener : LocaleListener
{
    void localeChanged() override
    {
        // Once a call has come from another thread the flag stays false, so a later correct call
        // cannot hide it.
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        ++calls;
    }
    int calls = 0;
    bool onMessageThread = true;
};

// Entries are ordered by language index: English 0, Russian 1, Japanese 2, Portuguese 3, German 4,
// Spanish 5, French 6. A null entry means there is no translation for that language.
LocalisedTextTable phase { "PHASE: ", "ФАЗА: ", "フェーズ: ", "FASE: ", "PHASE: ", "FASE: ", "PHASE : " };
LocalisedTextTable noPortuguese { "English", "Русский", "日本語", nullptr, "Deutsch", "Español", "Français" };
LocalisedTextTable onlyEnglish { "Only", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };
LocalisedTextTable empty { nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };

void setLanguageRaw (YSRALimiterAudioProcessor& p, float normalised)
{
    // Goes past the index helper and its range check. The value is index / 6, so 2.0f / 6.0f
    // selects Japanese.
    p.getParameters().getParameter ("current_language")->setValueNotifyingHost (normalised);
}
} // namespace

TEST (LanguageSelection, ReadsAndSetsTheLanguageParameter)
{
    YSRALimiterAudioProcessor p;
    auto& tree = p.getParameters();
    EXPECT_EQ (getCurrentLanguageIndex (tree), 0);

    NormalisedRecorder recorder;
    auto* param = tree.getParameter ("current_language");
    param->addListener (&recorder);

    // Index 6 is the top of the range and normalises to 1.0; index 3 gives 3 / 6 = 0.5.
    setCurrentLanguageIndex (tree, 6);
    EXPECT_FLOAT_EQ (param->getValue(), 1.0f);
    EXPECT_EQ (getCurrentLanguageIndex (tree), 6);

    setCurrentLanguageIndex (tree, 3);
    EXPECT_FLOAT_EQ (param->getValue(), 0.5f);
    EXPECT_EQ (getCurrentLanguageIndex (tree), 3);

    const auto heard = recorder.values.size();
    // Indexes outside 0 to 6 are dropped, not clamped: clamping 7 would have moved the language to
    // 6.
    for (int outside : { 7, -1, 100, std::numeric_limits<int>::min() })
        setCurrentLanguageIndex (tree, outside);

    EXPECT_EQ (getCurrentLanguageIndex (tree), 3);
    EXPECT_EQ (recorder.values.size(), heard) << "nobody is told about ignored indexes";
    EXPECT_EQ (recorder.values, (std::vector<float> { 1.0f, 0.5f }));

    // A value between steps reads as the nearest index.
    setLanguageRaw (p, 2.4f / 6.0f);
    EXPECT_EQ (getCurrentLanguageIndex (tree), 2);
    // The recorder is destroyed before the processor, so it has to be unregistered while it still
    // exists.
    param->removeListener (&recorder);
}

TEST (LanguageSelection, TreesWithoutAnIntegerLanguageParameterReadAsEnglish)
{
    BareProcessor noParameter;
    juce::AudioProcessorValueTreeState treeWithout (noParameter, nullptr, "Parameters",
        { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain", 0.0f, 1.0f, 0.5f) });
    EXPECT_EQ (getCurrentLanguageIndex (treeWithout), 0);
    setCurrentLanguageIndex (treeWithout, 3); // nothing to set, nothing breaks
    EXPECT_EQ (pickLocalisedText (phase, treeWithout), "PHASE: ");

    BareProcessor wrongType;
    // The id is right but the type is a float parameter. Reading gives 0 and not the stored 4, and
    // setting leaves the value at 4 / 6.
    juce::AudioProcessorValueTreeState treeWrongType (wrongType, nullptr, "Parameters",
        { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "current_language", 1 }, "Lang", 0.0f, 6.0f, 4.0f) });
    EXPECT_EQ (getCurrentLanguageIndex (treeWrongType), 0);
    setCurrentLanguageIndex (treeWrongType, 2);
    EXPECT_FLOAT_EQ (treeWrongType.getParameter ("current_language")->getValue(), 4.0f / 6.0f);
}

TEST (LanguageSelection, PicksWithFallbacks)
{
    YSRALimiterAudioProcessor p;
    auto& tree = p.getParameters();

    struct Case
    {
        int index;
        LocalisedTextTable* table;
        juce::String text, tooltip;
    };

    // A missing translation falls back to the English entry, as index 3 does with noPortuguese.
    // Only when English is missing too do the two functions differ: one answers "FALLBACK", the
    // other "No tooltip available".
    const Case cases[] = {
        { 0, &phase, "PHASE: ", "PHASE: " },
        { 1, &phase, juce::String::fromUTF8 ("ФАЗА: "), juce::String::fromUTF8 ("ФАЗА: ") },
        { 2, &phase, juce::String::fromUTF8 ("フェーズ: "), juce::String::fromUTF8 ("フェーズ: ") },
        { 6, &phase, "PHASE : ", "PHASE : " },
        { 3, &noPortuguese, "English", "English" },
        { 4, &noPortuguese, "Deutsch", "Deutsch" },
        { 5, &onlyEnglish, "Only", "Only" },
        { 3, &empty, "FALLBACK", "No tooltip available" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        setCurrentLanguageIndex (tree, c.index);
        EXPECT_EQ (pickLocalisedText (*c.table, tree), c.text);
        // Both argument orders have to give the same text.
        EXPECT_EQ (pickLocalisedText (tree, *c.table), c.text);
        EXPECT_EQ (getLocalizedTooltip (*c.table, tree), c.tooltip);
    }

    setCurrentLanguageIndex (tree, 0);
}

TEST (LanguageSelectionThreaded, ProcessorLanguageSwitchReachesListenersOnTheMessageThread)
{
    auto& manager = LocaleManager::getInstance();
    // Sets a known start, since the shared manager may hold whatever an earlier test left behind.
    ASSERT_TRUE (manager.setLanguage ("en"));
    pumpMessages();

    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    CountingLocaleListener first, second;
    manager.addListener (&first);
    manager.addListener (&second);

    // As host automation would: off the message thread.
    std::thread automation ([&]
        { setLanguageRaw (*p, 2.0f / 6.0f); });
    // The thread has finished before any message is pumped, so the change is already in the
    // parameter when the message loop gets to run.
    automation.join();
    pumpMessagesUntil ([&]
        { return first.calls > 0 && second.calls > 0; });
    pumpMessages(); // a second notification would arrive meanwhile

    EXPECT_EQ (manager.getCurrentLanguage(), "jp");
    EXPECT_EQ (first.calls, 1);
    EXPECT_EQ (second.calls, 1);
    EXPECT_TRUE (first.onMessageThread && second.onMessageThread);

    // A menu sets the parameter and then switches the manager itself: one notification, not two.
    setCurrentLanguageIndex (p->getParameters(), 6);
    ASSERT_TRUE (manager.loadEmbeddedLanguage ("fr"));
    pumpMessages();
    // Loading a code that is already current notifies again, so a total of 2 shows that the
    // parameter change did not cause a second load of French.
    EXPECT_EQ (first.calls, 2);
    EXPECT_EQ (manager.getCurrentLanguage(), "fr");

    // A restored state carries the language too.
    juce::MemoryBlock state;
    setCurrentLanguageIndex (p->getParameters(), 4);
    pumpMessages();
    p->getStateInformation (state);
    auto restored = std::make_unique<YSRALimiterAudioProcessor>();
    // Moves the manager away from German first, so that finding "de" after the restore can only
    // come from the restored state.
    setCurrentLanguageIndex (p->getParameters(), 0);
    pumpMessages();
    EXPECT_EQ (manager.getCurrentLanguage(), "en");
    restored->setStateInformation (state.getData(), (int) state.getSize());
    pumpMessages();
    EXPECT_EQ (manager.getCurrentLanguage(), "de");

    // A switch still queued when the processor goes does nothing.
    setLanguageRaw (*restored, 1.0f / 6.0f);
    // The processor is destroyed before any message is pumped, while the change to Russian is
    // still waiting to be carried out.
    restored.reset();
    const auto callsBefore = first.calls;
    pumpMessages();
    EXPECT_EQ (first.calls, callsBefore);
    EXPECT_EQ (manager.getCurrentLanguage(), "de");

    // The manager outlives these local listeners, so they have to be removed before the test ends.
    manager.removeListener (&first);
    manager.removeListener (&second);
    p.reset();
    ASSERT_TRUE (manager.loadEmbeddedLanguage ("en"));
    pumpMessages();
}

// Guards against the language follower posting a message when the host automates
// "current_language" on the audio thread: posting allocates and takes the queue's lock.
TEST (LanguageSelection, FollowingAutomationOnTheAudioThreadAddsNoLockOrAllocation)
{
    // A bare processor with its own tree, so that the first measurement runs before any follower
    // is attached to this parameter.
    BareProcessor owner;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "current_language", 1 }, "Language", 0, 6, 0));
    juce::AudioProcessorValueTreeState tree (owner, nullptr, "Parameters", std::move (layout));
    auto* language = tree.getParameter ("current_language");
    auto& manager = LocaleManager::getInstance();
    manager.loadEmbeddedLanguage ("en");

    // What the framework's own notification costs on that thread (its listener lists lock).
    auto countOnAudioThread = [&] (int firstIndex)
    {
        std::pair<std::size_t, std::size_t> counted { 0, 0 };
        std::thread audio ([&]
            {
                // The index changes on every pass, as consecutive values modulo 7 differ. Starting
                // from 1, the last pass gives (1 + 19) % 7 = 6.
                for (int i = 0; i < 20; ++i)
                {
                    const auto normalised = language->convertTo0to1 ((float) ((firstIndex + i) % 7));
                    // The value is stored before the counters start, so they cover only the
                    // notification of the listeners.
                    language->setValue (normalised);
                    ScopedAllocationCounter allocations;
                    ScopedLockCounter locks;
                    language->sendValueChangedMessageToListeners (normalised);
                    counted.first += allocations.count();
                    counted.second += locks.count();
                } });
        audio.join();
        return counted;
    };

    // The notification takes locks of its own, so the follower is held to this baseline and not to
    // zero.
    const auto withoutFollower = countOnAudioThread (0);
    LanguageParameterFollower follower (tree, manager);
    const auto withFollower = countOnAudioThread (1); // ends on index 6: French
    EXPECT_EQ (withFollower.first, withoutFollower.first) << "allocations";
    EXPECT_EQ (withFollower.second, withoutFollower.second) << "locks";

    // The message thread still switches the language.
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    // The audio thread has already ended, so the switch has to happen here, while the message loop
    // runs.
    while (manager.getCurrentLanguage() != "fr" && juce::Time::getMillisecondCounter() < deadline)
        pumpMessages (5);
    EXPECT_EQ (manager.getCurrentLanguage(), "fr");
    manager.loadEmbeddedLanguage ("en");
    pumpMessages (5);
}
