/*
 * Turns a history snapshot into three lanes of five small graphs inside a vertical scroller.
 * `setSnapshot` cleans the lane data and stores it, `rebuildStrips` creates labels and graphs from
 * it, and `resized` places them. The stored lanes are the source for later rebuilds, so a language
 * or theme change needs no new snapshot. Without a snapshot the scroller is hidden and
 * `paintContent` draws a message in its place. `resized` walks the strips in creation order, five
 * to a label, so both methods must change together.
 */
#include "ui/waveform/TimelineEvidenceComponent.h"

#include "ui/waveform/TimelineColours.h"

#include <cmath>

namespace
{
juce::String text (const char* key)
{
    return LocaleManager::getInstance().getText (key);
}

// `floor` is both the starting value and the result for empty lists, and non-finite values are
// skipped. For {-3, 2} with floor 1 this gives 3 by magnitude and 2 without.
float largest (std::initializer_list<const std::vector<float>*> lists, float floor, bool magnitude)
{
    auto m = floor;
    for (const auto* list : lists)
        for (const auto v : *list)
            if (std::isfinite (v))
                m = std::max (m, magnitude ? std::abs (v) : v);
    return m;
}
} // namespace

TimelineEvidenceComponent::TimelineEvidenceComponent()
    : RoundedPanelBase (15.0f)
{
    setBorderThickness (1.4f);
    viewport.setScrollBarsShown (true, false);
    // The content is a member, so the viewport is told not to delete it.
    viewport.setViewedComponent (&content, false);
    // Added without being shown: the empty message is drawn until a snapshot arrives.
    addChildComponent (viewport);
    LocaleManager::getInstance().addListener (this);
}

TimelineEvidenceComponent::~TimelineEvidenceComponent()
{
    LocaleManager::getInstance().removeListener (this);
    removeStrips();
}

void TimelineEvidenceComponent::setSnapshot (EvidenceSnapshot s)
{
    std::vector<EvidenceLane> built (3);
    const char* titles[] = { "timeline_evidence_lane_a_title", "timeline_evidence_lane_b_title", "timeline_evidence_lane_c_title" };
    const char* subtitles[] = { "timeline_evidence_lane_a_subtitle", "timeline_evidence_lane_b_subtitle", "timeline_evidence_lane_c_subtitle" };
    for (int l = 0; l < 3; ++l)
    {
        auto& lane = built[(size_t) l];
        lane.titleKey = titles[l];
        lane.subtitleKey = subtitles[l];
        // Even indices hold RMS and odd ones momentary data, so lane C (l = 2) reads 4 and 5.
        lane.rmsDrive = std::move (s.laneDrive (2 * l));
        lane.momDrive = std::move (s.laneDrive (2 * l + 1));
        lane.rmsAccel = std::move (s.laneAccel (2 * l));
        lane.momAccel = std::move (s.laneAccel (2 * l + 1));
        normaliseLane (lane);
    }
    // The lanes must be in place before the rebuild, which reads them for the shared drive range
    // and the content height.
    lanes = std::move (built);
    rebuildStrips();
    hasSnapshot = true;
    viewport.setVisible (true);
    repaint();
}

void TimelineEvidenceComponent::clear()
{
    // Nothing is shown yet, so a repeated clear costs no repaint.
    if (! hasSnapshot && lanes.empty() && strips.isEmpty())
        return;
    removeStrips();
    lanes.clear();
    hasSnapshot = false;
    viewport.setVisible (false);
    repaint();
}

// Lists may differ in length: the longest sets the count and missing entries read as 0. All four
// are filtered together, so index i stays the same point in each. With rmsDrive {0, 3}, rmsAccel
// {0, 0.5, 0} and no momentary data, only index 1 is kept; doubled, it gives {3, 3}, {0.5, 0.5}
// and two lists of {0, 0}.
void TimelineEvidenceComponent::normaliseLane (EvidenceLane& lane)
{
    const auto m = std::max ({ lane.rmsDrive.size(), lane.rmsAccel.size(), lane.momDrive.size(), lane.momAccel.size() });
    auto at = [] (const std::vector<float>& v, size_t i) { return i < v.size() ? v[i] : 0.0f; };
    std::vector<float> rd, ra, md, ma;
    for (size_t i = 0; i < m; ++i)
    {
        const auto a = at (lane.rmsDrive, i), b = at (lane.rmsAccel, i), c = at (lane.momDrive, i), d = at (lane.momAccel, i);
        // Drives count only above 0.01, while accelerations count by magnitude, since they may be
        // negative.
        if (a > 0.01f || c > 0.01f || std::abs (b) > 0.0001f || std::abs (d) > 0.0001f)
        {
            rd.push_back (a);
            ra.push_back (b);
            md.push_back (c);
            ma.push_back (d);
        }
    }
    // A strip draws no line for fewer than two values.
    if (rd.size() == 1)
    {
        rd.push_back (rd[0]);
        ra.push_back (ra[0]);
        md.push_back (md[0]);
        ma.push_back (ma[0]);
    }
    lane.rmsDrive = std::move (rd);
    lane.rmsAccel = std::move (ra);
    lane.momDrive = std::move (md);
    lane.momAccel = std::move (ma);
}

// For {1, -2, -1, 0.5} the low runs 0, -2, -2, -2 and the result is 0, 0, 1, 2.5. The first value
// scores 0 because the low has not yet gone below zero. A NaN leaves the low as it was and scores
// 0.
std::vector<float> TimelineEvidenceComponent::bendScore (const std::vector<float>& values)
{
    std::vector<float> out;
    out.reserve (values.size());
    auto low = 0.0f;
    for (const auto v : values)
    {
        low = std::min (low, v);
        const auto rise = v - low;
        out.push_back (low < 0.0f && rise > 0.0f ? rise : 0.0f);
    }
    return out;
}

// When neither list fits, n = 5 with a last drive of 8 gives 0, 2, 4, 6, 8; an empty `first` gives
// all zeros. After `normaliseLane` the lengths agree, so the strips get `first` itself.
std::vector<float> TimelineEvidenceComponent::pickStripXValues (const std::vector<float>& first, const std::vector<float>& second, size_t n)
{
    if (first.size() == n)
        return first;
    if (second.size() == n)
        return second;
    std::vector<float> out (n, 0.0f);
    // One value has no spacing, and n - 1 would divide by zero below.
    if (n <= 1)
        return out;
    const auto last = first.empty() ? 0.0f : first.back();
    for (size_t i = 0; i < n; ++i)
        out[i] = (float) i * last / (float) (n - 1);
    return out;
}

void TimelineEvidenceComponent::removeStrips()
{
    // Children leave the content before the arrays that own them delete them.
    for (auto* s : strips)
        content.removeChildComponent (s);
    for (auto* l : laneLabels)
        content.removeChildComponent (l);
    strips.clear();
    laneLabels.clear();
}

void TimelineEvidenceComponent::addStripGraph (const juce::String& titleKey, std::vector<float> xValues, std::vector<float> yValues,
    juce::Range<float> yRange, juce::Colour colour, bool emphasised, float driveMax)
{
    auto* strip = strips.add (std::make_unique<StripGraphComponent>());
    // The overlay under the view repaints on every host tick; the strips change only when rebuilt.
    strip->setBufferedToImage (true);
    const auto title = LocaleManager::getInstance().getText (titleKey);
    strip->setTitle (title);
    strip->setXAxisLabel (text ("timeline_evidence_x_axis_drive_db"));
    strip->setXRange (0.0f, driveMax);
    strip->setYRange (yRange.getStart(), yRange.getEnd());
    strip->setWaitingText (text ("timeline_evidence_pending_pass_capture"));
    // With fewer values no series is set, and the strip shows its waiting text.
    if (yValues.size() >= 2)
    {
        StripSeries s;
        s.name = title;
        s.yValues = std::move (yValues);
        s.xValues = std::move (xValues);
        // The colour is stored as a plain number, which is why `refreshTheme` has to rebuild.
        s.colour = colour.getARGB();
        s.lineWidth = emphasised ? 1.65f : 1.25f;
        s.emphasised = emphasised;
        std::vector<StripSeries> list;
        list.push_back (std::move (s));
        strip->setSeries (std::move (list));
    }
    content.addAndMakeVisible (strip);
}

void TimelineEvidenceComponent::rebuildStrips()
{
    removeStrips();
    // Each lane's result is the floor for the next, so all strips share one x range and can be
    // compared: lane maxima 2, 6 and 0 give 6. The start of 0.1 keeps the range open when there is
    // no data.
    auto driveMax = 0.1f;
    for (const auto& lane : lanes)
        driveMax = largest ({ &lane.rmsDrive, &lane.momDrive }, driveMax, false);

    for (const auto& lane : lanes)
    {
        auto* label = laneLabels.add (std::make_unique<juce::Label>());
        label->setText (LocaleManager::getInstance().getText (lane.titleKey) + "  -  " + LocaleManager::getInstance().getText (lane.subtitleKey),
            juce::dontSendNotification);
        label->setFont (juce::Font (11.0f, juce::Font::bold));
        label->setJustificationType (juce::Justification::centredLeft);
        label->setColour (juce::Label::textColourId, TimelineColours::evidenceLabelText.get());
        content.addAndMakeVisible (label);

        // RMS and momentary strips of a lane share this scale. The floor of 1 keeps tiny values
        // looking small: a peak of 0.2 is still drawn on -1..1.
        const auto accelMax = largest ({ &lane.rmsAccel, &lane.momAccel }, 1.0f, true);
        auto rmsBend = bendScore (lane.rmsAccel), momBend = bendScore (lane.momAccel);
        const auto bendMax = largest ({ &rmsBend, &momBend }, 1.0f, false);

        addStripGraph ("timeline_evidence_drive_coverage", pickStripXValues (lane.rmsDrive, lane.momDrive, lane.rmsDrive.size()), lane.rmsDrive,
            { 0.0f, driveMax }, TimelineColours::evidenceCoverageColour.get(), true, driveMax);
        addStripGraph ("timeline_evidence_rms_acceleration", pickStripXValues (lane.rmsDrive, lane.momDrive, lane.rmsAccel.size()), lane.rmsAccel,
            { -accelMax, accelMax }, TimelineColours::evidenceRmsAccelColour.get(), false, driveMax);
        addStripGraph ("timeline_evidence_rms_bend_score", pickStripXValues (lane.rmsDrive, lane.momDrive, rmsBend.size()), rmsBend,
            { 0.0f, bendMax }, TimelineColours::evidenceRmsBendColour.get(), false, driveMax);
        // Momentary strips prefer the momentary drives as x values, with the RMS drives as the
        // fallback.
        addStripGraph ("timeline_evidence_momentary_acceleration", pickStripXValues (lane.momDrive, lane.rmsDrive, lane.momAccel.size()), lane.momAccel,
            { -accelMax, accelMax }, TimelineColours::evidenceMomAccelColour.get(), false, driveMax);
        addStripGraph ("timeline_evidence_momentary_bend_score", pickStripXValues (lane.momDrive, lane.rmsDrive, momBend.size()), momBend,
            { 0.0f, bendMax }, TimelineColours::evidenceMomBendColour.get(), false, driveMax);
    }
    // The new labels and strips have no bounds until they are laid out.
    resized();
}

void TimelineEvidenceComponent::resized()
{
    viewport.setBounds (8, 8, juce::jmax (0, getWidth() - 16), juce::jmax (0, getHeight() - 16));
    const auto width = juce::jmax (1, viewport.getWidth() - viewport.getScrollBarThickness());
    // Each lane takes 26 + 5 * 42 + 4 * 5 + 10 = 266 pixels, which is `laneHeight`; three lanes
    // plus the 4-pixel margins need 806. Changing a size below means changing that constant too.
    const auto height = juce::jmax (viewport.getHeight(), (int) lanes.size() * laneHeight + 8);
    content.setSize (width, height);

    auto y = 4;
    auto available = juce::jmax (0, height - 8);
    // Cuts the next slice off the top and never hands out more than is left, so late slices shrink
    // to zero height instead of passing the end.
    auto take = [&] (int h)
    {
        const auto t = juce::jmin (available, h);
        available -= t;
        const auto top = y;
        y += t;
        return juce::Rectangle<int> (0, top, width, t);
    };
    int stripIndex = 0;
    for (int l = 0; l < laneLabels.size(); ++l)
    {
        laneLabels[l]->setBounds (take (26));
        for (int k = 0; k < 5 && stripIndex < strips.size(); ++k, ++stripIndex)
        {
            strips[stripIndex]->setBounds (take (42));
            if (k < 4)
                take (5);
        }
        take (10);
    }
}

void TimelineEvidenceComponent::paintContent (juce::Graphics& g)
{
    if (hasSnapshot)
        return;
    // Replaces the slot's own alpha with 163.
    g.setColour (TimelineColours::softText.get().withAlpha ((juce::uint8) 163));
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText (text ("timeline_evidence_empty_message"),
        juce::Rectangle<int> (14, 14, juce::jmax (0, getWidth() - 28), juce::jmax (0, getHeight() - 28)), juce::Justification::centred, true);
}

void TimelineEvidenceComponent::localeChanged()
{
    // Strips are components and may only be rebuilt on the message thread, so a call from another
    // thread posts itself there. The component may be deleted before the posted call runs, hence
    // the weak reference.
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        juce::MessageManager::callAsync ([safe = juce::WeakReference<TimelineEvidenceComponent> (this)]
            {
            if (safe != nullptr)
                safe->localeChanged(); });
        return;
    }
    if (hasSnapshot)
        rebuildStrips();
    repaint();
}

void TimelineEvidenceComponent::refreshTheme()
{
    // Labels and strips hold colours fetched when they were built; without a snapshot, a repaint
    // reads the message colour again.
    if (hasSnapshot)
        rebuildStrips();
    repaint();
}
