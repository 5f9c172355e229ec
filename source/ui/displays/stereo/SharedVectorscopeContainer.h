#pragma once

#include "ui/displays/stereo/SharedStereoContainerBase.h"
#include "ui/displays/stereo/VectorscopeComponent.h"

/** The "Lissajous" graph with its meters, as SharedStereoContainerBase lays them out. */
class SharedVectorscopeContainer : public SharedStereoContainerBase
{
public:
    static constexpr int timerIntervalMs = 33;

    SharedVectorscopeContainer (juce::AudioProcessorValueTreeState& state, bool withBackground);

    /** The host switches the display on while it shows it. */
    void setDisplayActive (bool shouldBeActive);

    VectorscopeComponent& getDisplay() noexcept { return display; }

private:
    void pushDisplaySample (float left, float right) noexcept override;
    bool displayRepaintsItself() const override;

    VectorscopeComponent display;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedVectorscopeContainer)
};
