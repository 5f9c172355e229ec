/*
 * Asks a yes/no question and reports the answer through a callback. show() creates the dialog,
 * stores the callback, puts the dialog on its parent and hands ownership to the caller, who has to
 * keep the pointer for as long as the dialog should stay up. Either button ends in answer(), which
 * passes the callback on to closeWith(). Layout and painting both switch to tighter measures when
 * isNarrow() holds.
 */
#include "ui/presets/CustomConfirmDialog.h"

#include "ui/foundation/widgets/CustomErrorDialog.h"
#include "ui/theme/ThemeColours.h"

CustomConfirmDialog::CustomConfirmDialog (const juce::String& t, const juce::String& m, const juce::String& confirmText,
    const juce::String& cancelText)
    : title (t)
    , message (m)
{
    setName ("CustomConfirmDialog");
    // Both buttons share the process-wide pill look of the small dialogs.
    addPillButton (
        cancelButton, cancelText, [this]
        { answer (false); },
        &CustomErrorDialog::getSharedPillLook());
    addPillButton (
        confirmButton, confirmText, [this]
        { answer (true); },
        &CustomErrorDialog::getSharedPillLook());
    // Comes after the buttons are set up, because the size change calls resized(), which places
    // them.
    setSize (450, 250);
}

std::unique_ptr<CustomConfirmDialog> CustomConfirmDialog::show (juce::Component& parent, const juce::String& title, const juce::String& message,
    std::function<void (bool)> onResult, const juce::String& confirmText, const juce::String& cancelText)
{
    auto dialog = std::make_unique<CustomConfirmDialog> (title, message, confirmText, cancelText);
    // Set before the dialog appears, so an answer always finds its callback.
    dialog->onResult = std::move (onResult);
    showOn (parent, *dialog);
    return dialog;
}

void CustomConfirmDialog::answer (bool confirmed)
{
    // Taking the callback out means a second click can't report another answer.
    auto callback = std::exchange (onResult, nullptr);
    // The wrapper holds copies and no pointer to the dialog, so it doesn't depend on the dialog
    // still existing. Without a callback an empty function is passed, as a wrapper around nothing
    // would throw when called.
    closeWith (callback ? std::function<void()> ([callback, confirmed]
                   { callback (confirmed); })
                        : std::function<void()>());
}

void CustomConfirmDialog::resized()
{
    const bool narrow = isNarrow();
    const int m = narrow ? 12 : 32, gap = narrow ? 10 : 20;
    const int a = juce::jmax (0, getWidth() - 2 * m);
    // Two equal buttons share the width left by the gap. At 450 wide, a = 386 and b = 183, which
    // puts cancel at 32 and confirm at 235.
    const int b = juce::jmax (0, (a - gap) / 2);
    const int left = m + a / 2 - (2 * b + gap) / 2;
    cancelButton.setBounds (left, getHeight() - 60, b, 40);
    confirmButton.setBounds (left + b + gap, getHeight() - 60, b, 40);
}

void CustomConfirmDialog::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const bool narrow = isNarrow();
    // Inset by one pixel so that the two-pixel outline, centred on this edge, stays inside the
    // component.
    const juce::Rectangle<float> body (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f));
    g.setColour (Theme::Colours::surfaceBlack);
    g.fillRoundedRectangle (body, 12.0f);

    juce::ColourGradient edge (Theme::Colours::accentSecondary, 1.0f, 1.0f, Theme::Colours::primaryPurple, w - 1.0f, h - 1.0f, false);
    edge.addColour (0.5, Theme::Colours::accentViolet);
    g.setGradientFill (edge);
    g.drawRoundedRectangle (body, 12.0f, 2.0f);

    const juce::Colour glow (Theme::Colours::accentViolet);
    // A radial glow that fades out at 0.6 of the height from the centre, 150 pixels for a height
    // of 250.
    g.setGradientFill (juce::ColourGradient (glow.withAlpha ((juce::uint8) 0x30), 0.5f * w, 0.5f * h, glow.withAlpha ((juce::uint8) 0), 0.5f * w + 0.6f * h,
        0.5f * h, true));
    g.fillRoundedRectangle (body.reduced (1.0f), 10.0f);

    const int iw = getWidth(), ih = getHeight();
    const int tm = narrow ? 12 : 20;
    g.setColour (textColour (1.0f));
    g.setFont (juce::Font (narrow ? 18.0f : 24.0f, juce::Font::bold));
    g.drawText (title, tm, tm, juce::jmax (0, iw - 2 * tm), 40, juce::Justification::centredTop, true);

    const float fontSize = narrow ? 13.0f : 16.0f;
    const int x = narrow ? 16 : 30;
    const int band = ih - (narrow ? 66 : 76);
    // Kept within the band above the buttons, so a very low dialog gives the message zero height,
    // not a negative one.
    const int top = juce::jmin (band, narrow ? 50 : 70);
    const int height = juce::jmax (0, band - top);
    // Lists read better left-aligned. Only a marker after a line break counts, not one that opens
    // the message.
    const bool bullets = message.contains ("\n-") || message.contains (juce::String::fromUTF8 ("\n\xe2\x80\xa2"));
    g.setColour (textColour (0.8f));
    g.setFont (juce::Font (fontSize));
    // At 450 x 250 the message gets 174 - 70 = 104 pixels, so 104 / (16 + 4) = 5 lines; the limit
    // never falls below 4.
    g.drawFittedText (message, x, top, juce::jmax (0, iw - 2 * x), height, bullets ? juce::Justification::topLeft : juce::Justification::centredTop,
        juce::jmax (4, height / ((int) fontSize + 4)));
}
