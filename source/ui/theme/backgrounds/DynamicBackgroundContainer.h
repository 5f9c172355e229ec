#pragma once

#include "analysis/DisplayState.h"
#include "analysis/StereoPairFifo.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The decorative background behind the editor and its large panels.

    Until the animated styles exist it shows one still picture in the theme's colours (a
    gradient from the raised background into the deep one with a faint glow of the primary
    accent), drawn once for its size and theme, as a paused container shows its snapshot. It keeps the sources and corner style its owner hands it for the styles to come.
    Message thread only.
*/
class DynamicBackgroundContainer : public juce::Component,
                                   public Theme::ThemeRefreshable
{
public:
    DynamicBackgroundContainer (juce::AudioProcessorValueTreeState& parameters, bool forceStatic);
    ~DynamicBackgroundContainer() override;

    /** The hub's published display state, which the audio-reactive styles read. */
    void setSourceAndRefresh (DisplayState* primary);
    /** The stereo sample ring the audio-reactive styles read. */
    void setSecondarySource (StereoPairFifo* secondary);
    /** Rounded corners for containers drawn inside a card. */
    void setCornerStyle (bool rounded, float radius);

    void stopAnimation();
    void startAnimation();

    DisplayState* getPrimarySource() const noexcept { return primarySource; }
    StereoPairFifo* getSecondarySource() const noexcept { return secondarySource; }
    bool isForceStatic() const noexcept { return forceStatic; }

    void paint (juce::Graphics&) override;
    void refreshTheme() override;

private:
    juce::Image renderPicture (int width, int height) const;

    juce::AudioProcessorValueTreeState& parameters;
    DisplayState* primarySource = nullptr;
    StereoPairFifo* secondarySource = nullptr;
    const bool forceStatic;
    bool roundedCorners = false;
    float cornerRadius = 15.0f;
    juce::Image picture;
    std::array<juce::uint32, 3> pictureColours {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicBackgroundContainer)
};
