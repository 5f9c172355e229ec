#pragma once

#include "ui/foundation/LocaleManager.h"
#include "ui/theme/ThemeRefreshable.h"
#include "ui/waveform/WaveformScale.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

/** The small card over a waveform plot's top-left corner that lists the three highest output
    peaks of the last second and of the window the plot shows, as linear amplitudes. It keeps
    its own history of one output peak per column, which the host pushes as it builds its
    columns. A click on "<" folds it into a narrow tab; everywhere else clicks go to the plot
    behind. Message thread (the host calls pushColumn holding its own history lock).
*/
class WaveformPeakTableComponent : public juce::Component,
                                   public Theme::ThemeRefreshable,
                                   public LocaleListener
{
public:
    static constexpr int capacity = 240000;

    WaveformPeakTableComponent();
    ~WaveformPeakTableComponent() override;

    void setParameterTree (juce::AudioProcessorValueTreeState* tree);
    /** Picks the five texts for "current_language" (English without a tree). */
    void refreshTexts();

    /** One finished column's output peak in dB. */
    void pushColumn (float outputDb);
    /** Empties the history (filled with the floor) and unfolds the card. */
    void resetPeaks();
    void setYRange (float floorDb, float topDb);
    /** Window clamped to 0.5..60 s, a negative offset counts as 0, columns per second of 0 or
        less keep the previous value. */
    void setTransportView (double windowSeconds, bool paused, double scrollOffsetSeconds, double columnsPerSecond);

    /** The three places of each row, highest first; below -900 means unset. */
    struct Places
    {
        std::array<float, 3> shortTerm, longTerm;
    };
    Places selectPeaks() const;
    /** "-" for an unset place, else the linear amplitude with three decimals; a level above
        `topDb` (an overload, +inf) shows as `topDb`, as a meter pinned at its top would. */
    static juce::String placeText (float db, float topDb = WaveformScale::topDb);
    /** The six texts the card shows: short term, then long term, highest first. */
    std::array<juce::String, 6> valueTexts() const;

    bool isCollapsed() const noexcept { return collapsed; }
    /** True while the card shows as the tab (folded, or too narrow for the card). */
    bool showsTab() const;
    bool usesCompactLayout() const;
    juce::Rectangle<int> getToggleArea() const noexcept { return toggleArea; }
    const juce::String& getTitleText() const noexcept { return titleText; }
    juce::String getShortLabel() const { return usesCompactLayout() ? shortLabelCompact : shortLabel; }
    juce::String getLongLabel() const { return usesCompactLayout() ? longLabelCompact : longLabel; }
    int64_t getHistoryCount() const;
    double getColumnsPerSecond() const noexcept { return columnsPerSecond; }
    double getWindowSeconds() const noexcept { return windowSeconds; }
    float getFloorDb() const noexcept { return yFloorDb; }

    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void refreshTheme() override
    {
        picture = {};
        repaint();
    }
    void localeChanged() override;

private:
    struct Layout
    {
        bool compact = false, tab = false;
        int panelWidth = 0, labelWidth = 0;
        juce::Rectangle<int> toggle;
    };
    Layout computeLayout (const std::array<juce::String, 6>& values) const;
    void paintCard (juce::Graphics&, const Layout&, const std::array<juce::String, 6>& values);
    void paintTab (juce::Graphics&);
    void paintFrame (juce::Graphics&, juce::Rectangle<float> r);
    juce::String pictureKey (const std::array<juce::String, 6>& values, float scale) const;

    juce::Font headerFont { 12.0f, juce::Font::bold }, compactHeaderFont { 11.0f, juce::Font::bold };
    juce::Font valueFont { 12.0f }, compactValueFont { 11.0f };
    std::vector<float> peakHistory;
    int32_t historyWriteIndex = 0;
    int64_t historyCount = 0;
    mutable std::mutex historyLock;
    juce::AudioProcessorValueTreeState* parameterTree = nullptr;
    juce::String titleText, shortLabel, shortLabelCompact, longLabel, longLabelCompact;
    double windowSeconds = 4.98;
    bool paused = false;
    double scrollOffsetSeconds = 0.0;
    double columnsPerSecond = 46.875;
    float yFloorDb = -16.0f, yTopDb = 2.0f;
    bool collapsed = false;
    juce::Rectangle<int> toggleArea;
    mutable std::vector<float> scratch;

    // The card changes only when a shown value does: its layout (text measuring) and its
    // picture are kept under a key of everything they show.
    struct Picture
    {
        juce::String key;
        Layout layout;
        juce::Image image;
    };
    Picture picture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformPeakTableComponent)
};
