/*
 * Exercises the services around the audio path: the undo history, the status text, factory
 * defaults, parameter setters, the detached graph windows and the now-playing line. Most tests
 * change a parameter or a state property, pump the message loop, and then read the history label
 * or status text that results. Pumping matters because several reactions are deferred, which also
 * lets a burst of changes end up as a single history entry. Windows belong to the processor, so
 * their pointers are good only while it lives and the window stays open.
 */
#include "support/ProcessorTestHelpers.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/windows/GraphWindows.h"

#include <gtest/gtest.h>

using namespace TestHelpers;

namespace
{
// GoogleTest builds a new fixture for each test, so every history starts afresh and entry counts
// can be compared with fixed numbers.
struct ServicesFixture : ::testing::Test
{
    std::unique_ptr<YSRALimiterAudioProcessor> p = std::make_unique<YSRALimiterAudioProcessor>();
    ProductStateHistory& history() { return p->getProductStateHistory(); }
    juce::String currentLabel() { return history().getEntry (history().getPosition()).label; }
    // A ValueTree copy is a handle to the same shared data, so properties set through it reach the
    // processor's own state.
    juce::ValueTree state() { return p->getParameters().state; }
};
} // namespace

TEST_F (ServicesFixture, AGestureRecordsOneEntryNamedAfterTheParameter)
{
    dragTo (*p, "output", -3.0f);
    // One entry exists from the start and the drag adds the second.
    EXPECT_EQ (history().getNumEntries(), 2);
    EXPECT_EQ (currentLabel(), "Output");
    EXPECT_TRUE ((bool) state()["currentPresetDirty"]);

    // Host automation, without a gesture, records nothing.
    auto* drive = p->getParameters().getParameter ("drive");
    drive->setValueNotifyingHost (0.7f);
    pumpMessages();
    EXPECT_EQ (history().getNumEntries(), 2);
}

TEST_F (ServicesFixture, APresetLoadBurstRecordsOnePresetTrackingEntry)
{
    // All four properties change before the messages are pumped, as in a real load, so they must
    // be gathered into one entry. The flag is cleared first and must stay false: a load does not
    // count as an edit of the preset.
    state().setProperty ("currentPresetDirty", false, nullptr);
    state().setProperty ("currentPresetCategory", "  Mastering ", nullptr);
    state().setProperty ("currentPresetName", " Loud Bus ", nullptr);
    state().setProperty ("currentPresetFilePath", "/x/Loud Bus.preset", nullptr);
    pumpMessages();

    EXPECT_EQ (history().getNumEntries(), 2);
    EXPECT_EQ (currentLabel(), "Preset tracking");
    EXPECT_FALSE ((bool) state()["currentPresetDirty"]);
    // The stored names keep their padding; the status text trims both parts before joining them.
    EXPECT_EQ (p->getStatusText(), "Loaded Mastering - Loud Bus");

    // With an empty category, the word "preset" takes its place in the text.
    state().setProperty ("currentPresetCategory", "", nullptr);
    state().setProperty ("currentPresetName", "Plain", nullptr);
    pumpMessages();
    EXPECT_EQ (p->getStatusText(), "Loaded preset - Plain");
}

TEST_F (ServicesFixture, TrackedPropertiesMapToTheirLabels)
{
    struct Case
    {
        const char* property;
        const char* label;
    };
    // Covers both exact names and a numbered one such as macro_display_name_3, which shares its
    // label with the router state.
    const Case cases[] = {
        { "macro_router_state", "Macro routing" },
        { "macro_display_name_3", "Macro routing" },
        { "selectedPresetCategory", "Preset tracking" },
        { "selected_device_uuid", "Device preference" },
        { "force_volume_slider", "Device preference" },
        { "cloud_sync_mode", "Cloud sync preference" },
        { "aiAgentMode", "AI mode" },
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (p->isTrackedStateProperty (state(), c.property)) << c.property;
        EXPECT_EQ (YSRALimiterAudioProcessor::historyLabelForProperty (state(), c.property), c.label) << c.property;
    }

    EXPECT_FALSE (p->isTrackedStateProperty (state(), "ui_editor_right_column_width"));
    // The same property name is tracked in the parameter state above, so here it is the type of
    // the tree that rules it out.
    EXPECT_FALSE (p->isTrackedStateProperty (juce::ValueTree ("Other"), "aiAgentMode"));
}

TEST_F (ServicesFixture, ADeviceChangeRecordsDevicePreferenceAndMarksThePresetDirty)
{
    // Cleared first, so that the flag found true at the end can only come from the device change.
    state().setProperty ("currentPresetDirty", false, nullptr);
    state().setProperty ("selected_device_uuid", "abc-123", nullptr);
    pumpMessages();

    EXPECT_EQ (currentLabel(), "Device preference");
    EXPECT_TRUE ((bool) state()["currentPresetDirty"]);
}

TEST_F (ServicesFixture, FactoryDefaultsAreOneEntryAndAFullReset)
{
    // Each kind of state is moved off its default first: two parameters, the preset's name and
    // path, and a graph layout.
    dragTo (*p, "drive", 9.0f);
    dragTo (*p, "output", -6.0f);
    state().setProperty ("currentPresetName", "Mine", nullptr);
    state().setProperty ("currentPresetFilePath", "/x/Mine.preset", nullptr);
    state().setProperty ("graph_layout_full", "layout", nullptr);
    pumpMessages();
    // Taken after the pump, when the edits above have been recorded; the difference later is then
    // the restore alone.
    const auto entriesBefore = history().getNumEntries();

    p->restoreFactoryDefaults();
    pumpMessages();

    EXPECT_FLOAT_EQ (plain (*p, "drive"), 0.0f);
    EXPECT_FLOAT_EQ (plain (*p, "output"), 0.0f);
    EXPECT_EQ (history().getNumEntries(), entriesBefore + 1);
    EXPECT_EQ (currentLabel(), "Factory defaults");
    EXPECT_EQ (state()["currentPresetName"].toString(), "");
    // The name stays as an empty property, while the path and the layout must be removed
    // altogether, so these ask for existence rather than value.
    EXPECT_FALSE (state().hasProperty ("currentPresetFilePath"));
    EXPECT_FALSE (state().hasProperty ("graph_layout_full"));
    EXPECT_FALSE ((bool) state()["currentPresetDirty"]);
    EXPECT_EQ (p->getStatusText(), "Factory defaults restored");

    const auto reset = p->peekResetRequest();
    EXPECT_TRUE (reset.pending);
    EXPECT_EQ (reset.level, 3);
    EXPECT_FALSE (reset.keepSafetyState);
}

TEST_F (ServicesFixture, SetParameterPlainHoldsTheValueToItsRange)
{
    p->setParameterPlain ("drive", 55.0f);
    // 55 lies above the range and is held at its upper end, 20.
    EXPECT_FLOAT_EQ (plain (*p, "drive"), 20.0f);
    p->setParameterPlain ("drive", 3.0f);
    pumpMessages();
    EXPECT_FLOAT_EQ (plain (*p, "drive"), 3.0f);
    // Unlike plain host automation, which records nothing, a change through this setter enters the
    // history under the parameter's name.
    EXPECT_EQ (currentLabel(), "Drive");

    p->resetParameterToDefault ("drive");
    EXPECT_FLOAT_EQ (plain (*p, "drive"), 0.0f);

    p->setParameterPlain ("no_such_parameter", 1.0f); // ignored
}

TEST_F (ServicesFixture, GraphWindowsOpenOnceAndKeepTheirButtonsInStep)
{
    auto* button = p->getParameters().getParameter ("lissajousButton");

    auto* first = p->openVectorscopeWindow();
    ASSERT_NE (first, nullptr);
    // Opening again must return the existing window instead of making a second one.
    EXPECT_EQ (p->openVectorscopeWindow(), first);
    EXPECT_TRUE (first->isVisible());
    EXPECT_EQ (first->getName(), "Vectorscope");
    EXPECT_EQ (first->getWidth(), 800);
    EXPECT_FLOAT_EQ (button->getValue(), 1.0f);

    p->closeVectorscopeWindow();
    EXPECT_FLOAT_EQ (button->getValue(), 0.0f);

    // Only checked for null, not compared with the first pointer: that window was closed, and a
    // new one may lawfully get the same address.
    auto* second = p->openVectorscopeWindow();
    ASSERT_NE (second, nullptr);

    // The window's own close button goes through the processor, after the click returns.
    second->closeButtonPressed();
    // The click only requests the close, so the button still reads 1 until the messages are
    // pumped.
    EXPECT_FLOAT_EQ (button->getValue(), 1.0f);
    pumpMessages();
    EXPECT_FLOAT_EQ (button->getValue(), 0.0f);

    // The window's setter changes its button only when it differs.
    auto* metering = p->openMeteringWindow();
    EXPECT_EQ (metering->getName(), "Metering");
    metering->setWindowButtonParameter ("meteringWindowButton", false);
    EXPECT_FLOAT_EQ (p->getParameters().getParameter ("meteringWindowButton")->getValue(), 0.0f);
}

// The display rings are fed exactly while the editor or a detached graph is open.
TEST_F (ServicesFixture, TheEditorAndGraphWindowsKeepTheDisplaysFed)
{
    EXPECT_FALSE (p->hasDisplayConsumer());

    std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditor());
    EXPECT_TRUE (p->hasDisplayConsumer());
    auto* waveform = p->openWaveformWindow();
    // The editor goes while the waveform window is still open, so one consumer remains and the
    // feed must go on.
    editor.reset();
    EXPECT_TRUE (p->hasDisplayConsumer());

    // A hidden window stays but costs nothing; shown again it counts again.
    waveform->setVisible (false);
    EXPECT_FALSE (p->hasDisplayConsumer());
    // Opening a hidden window shows it again, which is what makes it count once more.
    p->openWaveformWindow();
    EXPECT_TRUE (p->hasDisplayConsumer());

    p->closeWaveformWindow();
    EXPECT_FALSE (p->hasDisplayConsumer()) << "a closing window waiting for deletion counts no more";
    pumpMessages();
    EXPECT_FALSE (p->hasDisplayConsumer());
}

TEST (GraphWindowFamily, TitlesAndFinalSizes)
{
    // The spectrogram's title comes from the current language's table.
    ASSERT_TRUE (LocaleManager::getInstance().setLanguage ("en"));
    YSRALimiterAudioProcessor p;
    struct Case
    {
        YSRAWindowing::YSRAMeterWindow* window;
        const char* title;
        int width, height;
    };
    // Filling the table opens all seven windows at once on one processor, after the language is
    // set. The pointers are borrowed and stay valid because the processor outlives the table.
    const Case cases[] = {
        { p.openLoudnessMeterWindow(), "Loudness Meter", 580, 300 },
        { p.openWaveformWindow(), "Waveform", 800, 400 },
        { p.openFFTWindow(), "FFTWindow", 532, 400 },
        { p.openPolarLevelWindow(), "Polar Level", 800, 600 },
        { p.openPolarSampleWindow(), "Polar Sample", 800, 600 },
        { p.openSpectrogramWindow(), "Spectrogram", 900, 560 },
        { p.openMeteringWindow(), "Metering", 335, 370 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.window->getName(), c.title);
        EXPECT_EQ (c.window->getWidth(), c.width) << c.title;
        EXPECT_EQ (c.window->getHeight(), c.height) << c.title;
    }
}

TEST (GraphWindowFamily, DestroyingTheProcessorDeletesEveryOpenWindow)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    // A SafePointer turns null when its component is deleted, so the windows can be checked
    // afterwards without touching freed memory.
    std::vector<juce::Component::SafePointer<juce::Component>> windows {
        p->openLoudnessMeterWindow(),
        p->openMeteringWindow(),
        p->openWaveformWindow(),
        p->openSpectrogramWindow(),
        p->openFFTWindow(),
        p->openPolarLevelWindow(),
        p->openPolarSampleWindow(),
        p->openVectorscopeWindow(),
    };

    p.reset();
    // No messages are pumped in between: the windows must be gone when the processor's destructor
    // returns, not at some later callback.
    for (auto& w : windows)
        EXPECT_EQ (w.getComponent(), nullptr);
}

TEST (NowPlayingLine, JoinsArtistAndTitleWhenBothAreKnown)
{
    struct Case
    {
        const char* title;
        const char* artist;
        const char* expected;
    };
    // Each part is trimmed before it is judged, so a title of two spaces counts as unknown. The
    // separator appears only when both remain: "Song" and "Band" give "Band - Song", a lone part
    // stands by itself.
    const Case cases[] = {
        { "Song", "Band", "Band - Song" },
        { " Song ", "", "Song" },
        { "", " Band", "Band" },
        { "  ", "", "" },
    };

    for (const auto& c : cases)
    {
        NowPlayingInfo::Metadata m;
        m.title = c.title;
        m.artist = c.artist;
        EXPECT_EQ (YSRALimiterAudioProcessor::nowPlayingTextOf (m), c.expected) << c.title << "|" << c.artist;
    }

    // This platform has no media session: the processor's line stays empty.
    YSRALimiterAudioProcessor p;
    EXPECT_EQ (p.getNowPlayingText(), "");
}

TEST_F (ServicesFixture, ANewTrackRestartsInputLevelingOnlyWhenItIsOn)
{
    NowPlayingInfo::Metadata m;
    m.title = "One";
    // The track is remembered even while leveling is off; otherwise the same track would look new
    // once leveling is on.
    p->onNowPlayingChanged (m);
    EXPECT_FALSE (p->isAdaptiveRestartRequested());

    setPlain (*p, "inputLevelingEnabled", 1.0f);
    // Taking the request clears it, so the next check sees only what the track notification does.
    p->takeAdaptiveRestartRequest(); // switching leveling on asks for a restart of its own
    p->onNowPlayingChanged (m); // same track
    EXPECT_FALSE (p->isAdaptiveRestartRequested());

    // A changed title is enough to make it a new track, even with the artist left empty.
    m.title = "Two";
    p->onNowPlayingChanged (m);
    EXPECT_TRUE (p->isAdaptiveRestartRequested());
}
