/*
 * A toggle whose own look-and-feel draws a padlock, tinted by toggle state and hover. The look is
 * created before the base class, which needs a reference to it, and is owned here afterwards.
 * Attaching a parameter replaces the binding on the inherited toggle button; destruction drops
 * that binding first, then detaches the look.
 */
#include "ui/foundation/widgets/LockButtonComponent.h"

#include "ui/foundation/ParameterAttachments.h"
#include "ui/foundation/widgets/SquareIconToggleDrawing.h"
#include "ui/foundation/widgets/WidgetColours.h"
#include "ui/foundation/widgets/WidgetIcons.h"

LockButtonComponent::LockButtonLookAndFeel::LockButtonLookAndFeel (LockButtonComponent& o)
    : owner (o)
{
}

LockButtonComponent::LockButtonLookAndFeel::~LockButtonLookAndFeel() = default;

// Locked alphas are about 95% hovered and 70% at rest; unlocked ones are 80% and 40%.
juce::Colour LockButtonComponent::LockButtonLookAndFeel::colourFor (bool locked, bool highlighted)
{
    if (locked)
        return WidgetColours::lockedPadlock.withAlpha ((juce::uint8) (highlighted ? 0xF2 : 0xB2));

    return WidgetColours::text.withAlpha ((juce::uint8) (highlighted ? 0xCC : 0x66));
}

void LockButtonComponent::LockButtonLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    juce::ignoreUnused (owner);

    // The icon is read on the first paint and kept. If reading fails nothing is drawn, and the
    // next paint tries again.
    if (icon == nullptr)
        icon = readSvgDrawable (WidgetIcons::padlock());

    if (icon != nullptr)
        drawSquareToggleIcon (g, button, *icon, colourFor (button.getToggleState(), highlighted));
}

LockButtonComponent::LockButtonComponent()
    : LockButtonComponent (std::make_unique<LockButtonLookAndFeel> (*this))
{
}

// The base is initialised before the members, so it takes the reference while the parameter still
// owns the look. Moving the pointer afterwards leaves the object at the same address.
LockButtonComponent::LockButtonComponent (std::unique_ptr<LockButtonLookAndFeel> look)
    : SquareIconToggleComponent ("LockToggleButton", *look)
    , lookAndFeel (std::move (look))
{
    setTooltip ("Lock parameter during preset loading");
}

LockButtonComponent::~LockButtonComponent()
{
    attachment.reset();
    detachLook();
}

void LockButtonComponent::attachToParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    // The old binding goes before the id is checked, so an unknown id also ends the earlier
    // attachment.
    attachment.reset();

    // A missing parameter leaves the button on its own, and the button unattached.
    if (state.getParameter (parameterId) == nullptr)
    {
        jassertfalse;
        return;
    }

    attachment = makeButtonAttachment (state, parameterId, toggleButton);
}
