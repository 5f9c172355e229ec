#pragma once

#include "ui/displays/stereo/PolarPerspectiveControlRow.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The floating camera panel of the polar sample 3D view: Yaw, Pitch, Roll, a disabled View
    Depth placeholder and Perspective on a translucent card. Every change of a live row calls
    onChange with yaw, pitch, roll and perspective. Message thread. */
class PolarPerspectiveControlPanel : public juce::Component,
                                     public Theme::ThemeRefreshable
{
public:
    using Callback = std::function<void (float yaw, float pitch, float roll, float perspective)>;

    PolarPerspectiveControlPanel (float yaw, float pitch, float roll, float perspective, Callback onChange);
    ~PolarPerspectiveControlPanel() override;

    Callback onChange;

    /** Sets the four live rows without notification. */
    void setValues (float yaw, float pitch, float roll, float perspective);

    PolarPerspectiveControlRow& getYawRow() noexcept { return yawRow; }
    PolarPerspectiveControlRow& getPitchRow() noexcept { return pitchRow; }
    PolarPerspectiveControlRow& getRollRow() noexcept { return rollRow; }
    PolarPerspectiveControlRow& getViewDepthRow() noexcept { return viewDepthRow; }
    PolarPerspectiveControlRow& getPerspectiveRow() noexcept { return perspectiveRow; }

    void refreshTheme() override;
    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void rowChanged();

    PolarPerspectiveSliderLookAndFeel look { 0.34f };
    PolarPerspectiveControlRow yawRow { "Yaw", look }, pitchRow { "Pitch", look }, rollRow { "Roll", look },
        viewDepthRow { "View Depth", look }, perspectiveRow { "Perspective", look };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PolarPerspectiveControlPanel)
};
