#pragma once

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/theme/ThemeRefreshable.h"
#include "ui/waveform/AdaptTimelineTypes.h"
#include "ui/waveform/StripGraphComponent.h"

/** One analysis lane of a snapshot: its RMS and momentary drives and accelerations. */
struct EvidenceLane
{
    juce::String titleKey, subtitleKey;
    std::vector<float> rmsDrive, rmsAccel, momDrive, momAccel;
};

/** Shows a snapshot of the adaptive timeline's history lane by lane (A, B, C): five strips per
    lane (drive coverage, RMS and momentary acceleration and bend score) in a vertical scroller.
    Never updates live: it changes on a new snapshot, on `clear`, a language or a theme change.
    Message thread. */
class TimelineEvidenceComponent : public RoundedPanelBase,
                                  public Theme::ThemeRefreshable,
                                  public LocaleListener
{
public:
    static constexpr int laneHeight = 266;

    TimelineEvidenceComponent();
    ~TimelineEvidenceComponent() override;

    void setSnapshot (EvidenceSnapshot snapshot);
    void clear();
    bool hasSnapshotShown() const noexcept { return hasSnapshot; }

    const std::vector<EvidenceLane>& getLanes() const noexcept { return lanes; }
    const juce::OwnedArray<StripGraphComponent>& getStrips() const noexcept { return strips; }
    const juce::OwnedArray<juce::Label>& getLaneLabels() const noexcept { return laneLabels; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Component& getContent() noexcept { return content; }

    /** Keeps the points where any value is non-zero; one kept point is doubled so a line shows. */
    static void normaliseLane (EvidenceLane& lane);
    /** Rise of each value above the lowest point so far, counted once that point is below 0. */
    static std::vector<float> bendScore (const std::vector<float>& values);
    /** `first` when it has n values, else `second`, else n values spread evenly to first's last. */
    static std::vector<float> pickStripXValues (const std::vector<float>& first, const std::vector<float>& second, size_t n);

    void localeChanged() override;
    void refreshTheme() override;
    void resized() override;
    void paintContent (juce::Graphics&) override;

private:
    void rebuildStrips();
    void removeStrips();
    void addStripGraph (const juce::String& titleKey, std::vector<float> xValues, std::vector<float> yValues, juce::Range<float> yRange,
        juce::Colour colour, bool emphasised, float driveMax);

    juce::Viewport viewport;
    juce::Component content;
    juce::OwnedArray<juce::Label> laneLabels;
    juce::OwnedArray<StripGraphComponent> strips;
    bool hasSnapshot = false;
    std::vector<EvidenceLane> lanes;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TimelineEvidenceComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimelineEvidenceComponent)
};
