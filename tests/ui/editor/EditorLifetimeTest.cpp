#include "ui/editor/EditorTestSupport.h"

#include "ui/theme/ThemeManager.h"

#include <malloc.h>

#include <atomic>
#include <thread>

using namespace EditorTest;

namespace
{
class EditorLifetime : public EditorFixture
{
};

/** Counts the property changes of a tree itself (not of its children). */
struct AnyPropertyChange : juce::ValueTree::Listener
{
    explicit AnyPropertyChange (juce::ValueTree t)
        : tree (std::move (t))
    {
        tree.addListener (this);
    }
    ~AnyPropertyChange() override { tree.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property) override
    {
        // The parameters' own children carry their values; only the editor's properties count.
        if (changed != tree)
            return;
        ++count;
        last = property.toString();
    }

    juce::ValueTree tree;
    int count = 0;
    juce::String last;
};

/** Notes writes that only work queued at a closing editor would make: its last size
    (1000 x 800) and the graphs route posted to it. */
struct StrayWrites : juce::ValueTree::Listener
{
    explicit StrayWrites (juce::ValueTree t)
        : tree (std::move (t))
    {
        tree.addListener (this);
    }
    ~StrayWrites() override { tree.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property) override
    {
        const auto value = changed.getProperty (property).toString();
        if ((property.toString() == "ui_editor_main_w" && value == "1000") || (property.toString() == "ui_editor_last_main_route" && value == "graphs"))
            found.add (property.toString() + " = " + value);
    }

    juce::ValueTree tree;
    juce::StringArray found;
};

size_t bytesInUse()
{
    return mallinfo2().uordblks;
}
} // namespace

// Hosts open and close editors while audio runs and automation arrives on the audio thread:
// nothing may crash, leak or run after its editor has gone.
TEST_F (EditorLifetime, OpenedAndClosedFiftyTimesWhileAudioRuns)
{
    processor->prepareToPlay (48000.0, 512);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            juce::Random random (7);
            auto* tooltips = processor->getParameters().getParameter ("tooltip_enabled");
            while (running.load())
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
                processor->processBlock (buffer, midi);

                // Host automation of a parameter the editor listens to, on the audio thread.
                if (blocks.fetch_add (1) % 16 == 0)
                    tooltips->setValueNotifyingHost (tooltips->getValue() > 0.5f ? 0.0f : 1.0f);
                std::this_thread::sleep_for (std::chrono::microseconds (500));
            } });

    const auto registeredBefore = Theme::ThemeManager::getInstance().getRegisteredComponents().size();
    StrayWrites stray (state());
    size_t bytesAfterWarmUp = 0;

    for (int i = 0; i < 50; ++i)
    {
        if (i == 10)
            bytesAfterWarmUp = bytesInUse();

        open();
        WidgetTest::Window window (*editor);
        editor->setSize (960 + 8 * (i % 5), 780);

        auto& e = full();
        if (i % 3 == 0)
            e.showAccountPanelPopup();
        else if (i % 3 == 1)
            e.showColorPanelPopup();
        else
            e.openOptimizationDataDrawer();

        std::thread worker ([&e, i]
            { e.setRightColumnOpen (i % 2 == 0); });
        worker.join();
        pump (15);

        // Work still queued when the window closes: a size save, a posted route change.
        std::thread late ([&e]
            { e.setGraphPanelVisible (true); });
        late.join();
        editor->setSize (1000, 800);
        window.getHost().removeChildComponent (editor.get());
        editor.reset();
        pump (2);
    }

    EXPECT_GT (blocks.load(), 50) << "audio kept running";
    running = false;
    audio.join();
    processor->releaseResources();
    AnyPropertyChange changes (state());
    pump (400);

    EXPECT_EQ (changes.count, 0) << "a posted call ran after its editor had gone: " << changes.last;
    EXPECT_TRUE (stray.found.isEmpty()) << stray.found.joinIntoString ("; ");
    EXPECT_EQ (Theme::ThemeManager::getInstance().getRegisteredComponents().size(), registeredBefore);
    EXPECT_FALSE (processor->hasDisplayConsumer());

    // An editor that leaked would keep its panels, drawer and backdrop images (megabytes each).
    const auto growth = (long long) bytesInUse() - (long long) bytesAfterWarmUp;
    EXPECT_LT (growth, 8ll * 1024 * 1024) << "bytes in use grew by " << growth << " over 40 editors";
}
