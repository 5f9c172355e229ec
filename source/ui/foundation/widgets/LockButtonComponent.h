#pragma once

#include "ui/foundation/ParameterBinding.h"
#include "ui/foundation/widgets/SquareIconToggleComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** A padlock toggle that keeps a value unchanged while presets load: a framework toggle button
    filling the component, drawn as one icon whose colour shows locked or unlocked and whose
    alpha rises on hover. Attached to a boolean parameter by its owner. Message thread only.
*/
class LockButtonComponent : public SquareIconToggleComponent
{
public:
    /** Draws the toggle of one lock. */
    class LockButtonLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        explicit LockButtonLookAndFeel (LockButtonComponent& owner);
        ~LockButtonLookAndFeel() override;

        void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        /** The icon colour of a state: the locked colour or the text colour with the state's alpha. */
        static juce::Colour colourFor (bool locked, bool highlighted);

    private:
        LockButtonComponent& owner;
        std::unique_ptr<juce::Drawable> icon;
    };

    LockButtonComponent();
    ~LockButtonComponent() override;

    /** Binds the toggle to the parameter of that id, replacing any earlier binding. An id the
        tree does not hold binds nothing (and asserts in debug builds). */
    void attachToParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);
    bool isAttached() const noexcept { return attachment != nullptr; }

private:
    LockButtonComponent (std::unique_ptr<LockButtonLookAndFeel> look);

    std::unique_ptr<LockButtonLookAndFeel> lookAndFeel;
    std::unique_ptr<ParameterBinding> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LockButtonComponent)
};
