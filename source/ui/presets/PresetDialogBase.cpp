/*
 * Gives the preset dialogs their shared life cycle and look. showOn fits a dialog into its parent
 * and brings it forward, addPillButton sets up each button and registers it for recolouring, and
 * closeWith detaches the dialog and posts the chosen callback. paint draws the surface first and
 * then the title and message, which it asks the derived class for each time. Nothing here deletes
 * a dialog; that is left to its owner.
 */
#include "ui/presets/PresetDialogBase.h"

#include "ui/foundation/EasingAndContrast.h"
#include "ui/theme/ThemeColours.h"

PresetDialogBase::~PresetDialogBase()
{
    // The buttons are members of the dialog classes and are gone by now; the owned look
    // outlives them as a member of this base.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

void PresetDialogBase::showOn (juce::Component& parent, PresetDialogBase& dialog)
{
    dialog.setVisible (true);
    parent.addChildComponent (dialog);
    // The 32 leaves 16 px on each side; a dialog that already fits keeps its size.
    const auto w = juce::jmax (0, juce::jmin (parent.getWidth() - 32, dialog.getWidth()));
    const auto h = juce::jmax (0, juce::jmin (parent.getHeight() - 32, dialog.getHeight()));
    dialog.setBounds (juce::Rectangle<int> (w, h).withCentre (parent.getLocalBounds().getCentre()));
    dialog.toFront (true);
}

void PresetDialogBase::closeWith (std::function<void()> callback)
{
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
    // Posted, not called, because closeWith can run inside a click on one of the dialog's own
    // buttons and the callback may destroy the dialog. The function is moved into the message and
    // so does not depend on the dialog.
    if (callback)
        juce::MessageManager::callAsync (std::move (callback));
}

juce::Colour PresetDialogBase::textColour (float alpha)
{
    return contrastingTextColour (Theme::Colours::surfaceBlack, alpha);
}

void PresetDialogBase::addPillButton (juce::TextButton& button, const juce::String& text, std::function<void()> onClick,
    DialogPillButtonLookAndFeel* sharedLook)
{
    // Only the pointer is kept, so a shared look must outlive its use by these buttons.
    if (sharedLook != nullptr)
        buttonLook = sharedLook;
    addAndMakeVisible (button);
    button.setButtonText (text);
    button.onClick = std::move (onClick);
    button.setLookAndFeel (buttonLook);
    pillButtons.push_back (&button);
    refreshTheme();
}

void PresetDialogBase::refreshTheme()
{
    buttonLook->applyThemeColours();
    const auto text = contrastingTextColour (Theme::Colours::backgroundDeep, 1.0f);
    for (auto* button : pillButtons)
    {
        button->setColour (juce::TextButton::textColourOffId, text);
        button->setColour (juce::TextButton::textColourOnId, text);
    }
    repaint();
}

void PresetDialogBase::paintSurface (juce::Graphics& g, float glowHeight) const
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.fillAll (Theme::Colours::surfaceBlack);

    // The 2 px inset keeps the whole stroke inside the bounds, as it reaches 1 px to either side
    // of the line.
    const juce::Rectangle<float> border (2.0f, 2.0f, juce::jmax (0.0f, w - 4.0f), juce::jmax (0.0f, h - 4.0f));
    juce::ColourGradient edge (Theme::Colours::accentSecondary, border.getTopLeft(), Theme::Colours::primaryPurple, border.getBottomRight(), false);
    edge.addColour (0.5, Theme::Colours::accentViolet);
    g.setGradientFill (edge);
    g.drawRoundedRectangle (border, 10.0f, 2.0f);

    const juce::Colour glow (Theme::Colours::accentViolet);
    // A radial glow centred at half the width and 30 percent of the height, fading to nothing at a
    // radius of half the width. glowHeight, a fraction of the height, limits how far down it is
    // filled.
    g.setGradientFill (juce::ColourGradient (glow.withAlpha ((juce::uint8) 0x30), 0.5f * w, 0.3f * h, glow.withAlpha ((juce::uint8) 0), w, 0.3f * h, true));
    g.fillRect (0.0f, 0.0f, w, h * glowHeight);
}

void PresetDialogBase::paint (juce::Graphics& g)
{
    paintSurface (g, 1.0f);
    const int w = getWidth();
    g.setColour (textColour (1.0f));
    g.setFont (juce::Font (24.0f, juce::Font::bold));
    g.drawText (getTitleText(), 20, 15, juce::jmax (0, w - 40), 35, juce::Justification::centredTop, true);
    g.setColour (textColour (0.85f));
    g.setFont (juce::Font (16.0f));
    // The box ends at y 170, above the buttons of the delete and resave dialogs at their full
    // sizes. Text too long for four lines is squeezed before it is cut.
    g.drawFittedText (getMessageText(), 30, 70, juce::jmax (0, w - 60), 100, juce::Justification::centred, 4);
}
