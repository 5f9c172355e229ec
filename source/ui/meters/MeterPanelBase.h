#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ShowingWatcher.h"
#include "ui/foundation/widgets/LockButtonComponent.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/meters/MeterLevelCache.h"
#include "ui/meters/MeterSectionBase.h"
#include "ui/theme/ThemeRefreshable.h"

#include <array>
#include <memory>
#include <optional>

/** Who shows a meter panel: the editor's own, or a graph tile or the detached metering window. */
enum class MeterPanelSource
{
    editor = 0,
    window = 1
};

/** What the column and the row form of the main meters share: INPUT, OUTPUT and DRIVE with
    their gain sliders, a lock in each section's corner, the eighteen cached levels, the
    adaptive-drive readout of the DRIVE section, titles and tooltips in seven languages, the
    theme and the reset after a hard engine reset.

    The editor's panels are refreshed by the editor's 16 ms timer; a window's panel runs its own
    16 ms timer while it is showing. A panel holds a display consumer while it is showing, and
    skips the ring's backlog when it starts showing; a block published before that (while no
    display was open its thread did not run, so it may be minutes old) is not shown. Message
    thread only (localeChanged posts itself there).
*/
class MeterPanelBase : public RoundedPanelBase,
                       public juce::Timer,
                       public Theme::ThemeRefreshable,
                       public juce::ChangeListener,
                       public LocaleListener,
                       public MeterResetTarget
{
public:
    using Source = MeterPanelSource;

    enum SectionIndex
    {
        inputSection,
        outputSection,
        driveSection
    };

    static constexpr int refreshIntervalMs = 16;
    static constexpr int windowPadding = 10;
    static constexpr int sectionGap = 6;

    ~MeterPanelBase() override;

    /** Copies the published levels into the cache (the editor's timer, or the window timer). */
    void refreshMeterValues();

    /** Only with a parent: input and output back to -100 dB, drive to 0 dB; the meters then
        glide down with their ballistics. */
    void resetMeters() override;

    /** The editor marks the form it shows as active; becoming active drops the ring's backlog. */
    void setMetersActive (bool shouldBeActive);
    bool areMetersActive() const noexcept { return metersActive; }

    Source getSource() const noexcept { return source; }
    const juce::String& getPanelName() const noexcept { return name; }
    MeterLevelCache& getLevels() noexcept { return levels; }
    LockButtonComponent& getLock (int index) noexcept { return *locks[(size_t) juce::jlimit (0, 2, index)]; }
    bool holdsDisplayConsumer() const noexcept { return displayConsumer.has_value(); }

    void refreshTheme() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void localeChanged() override;
    void timerCallback() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

protected:
    MeterPanelBase (const juce::String& name, YSRALimiterAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters,
        Source source, MeterPanelRegistry::Slot registrySlot, bool registerInProcessor, int fallbackReaderSlot);

    /** Builds section `index` (INPUT, OUTPUT or DRIVE) on its gain parameter and its six
        levels, with the DRIVE section on the reduction scale, and adds it. `last` is the
        section type's last constructor argument. */
    template <typename Section, typename Last>
    std::unique_ptr<Section> makeSection (int index, Last last)
    {
        using E = MeterLevelCache::Entry;
        const auto group = (MeterLevelCache::Group) index;
        const auto reduction = index == driveSection;
        auto section = std::make_unique<Section> (defaultTitles[index], processor, levels.getter (group, E::leftPeak),
            levels.getter (group, E::rightPeak), levels.getter (group, E::leftRms), levels.getter (group, E::rightRms),
            levels.getter (group, E::leftReadout), levels.getter (group, E::rightReadout), &parameters, gainParameterIds[index],
            reduction, reduction, last);
        addAndMakeVisible (*section);
        return section;
    }

    static constexpr const char* defaultTitles[3] = { "INPUT", "OUTPUT", "DRIVE" };
    static constexpr const char* gainParameterIds[3] = { "input", "output", "drive" };

    /** After the subclass built its sections: locks, titles, window timer. */
    void finishConstruction();

    virtual MeterSectionBase& getSectionBase (int index) = 0;
    virtual void applySectionTexts (int index, const juce::String& title, const juce::String& tooltip) = 0;
    /** Each section's refresh tick (readouts, then the meter repaint). */
    virtual void refreshSectionsOnly() = 0;

    /** Places each lock at its section's top-left corner. */
    void placeLocks (int y0);
    /** The padded area: 10 px left, top and bottom for a window, none for the editor. */
    juce::Rectangle<int> paddedArea() const;

    /** The adaptive-drive readout's sources: "inputLevelingEnabled" above 0.5, the processor's
        adaptive drive offset. */
    std::function<bool()> adaptiveEnabledSource() const;
    std::function<float()> adaptiveValueSource() const;

    const Source source;
    const juce::String name;
    YSRALimiterAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    MeterLevelCache levels;

private:
    void updateShowingState();

    const MeterPanelRegistry::Slot registrySlot;
    const bool registered;
    const int fallbackReaderSlot;
    std::array<std::unique_ptr<LockButtonComponent>, 3> locks;
    bool metersActive = false;
    bool constructed = false; // the sections exist
    std::optional<YSRALimiterAudioProcessor::DisplayConsumer> displayConsumer;
    juce::int64 showingSinceTicks = 0;
    // An ancestor hidden (a graph panel the editor hides) stops the timer and consumer too.
    std::unique_ptr<ShowingWatcher> showingWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterPanelBase)
};
