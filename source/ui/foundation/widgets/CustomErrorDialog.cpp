/*
 * Shows an error message as a child component and reports once when it is dismissed. The
 * constructor wires the button, the shared look and the locale listener; show() then sizes,
 * centres and focuses the dialog over its parent. A click, Return and Escape all end in onClose(),
 * which detaches the component and posts the stored callback. Theme changes go through the look
 * that the dialogs share, while locale changes replace the button text through a posted message.
 * The card painting is a free function, so other dialogs can use it too.
 */
#include "ui/foundation/widgets/CustomErrorDialog.h"

#include "ui/foundation/EasingAndContrast.h"
#include "ui/foundation/widgets/DialogPillButtonLookAndFeel.h"
#include "ui/foundation/widgets/WidgetColours.h"

namespace
{
const char* const okTextKey = "customnotificationdialog_ok";
}

namespace
{
// Released with the framework rather than at library unload, when the framework is gone.
struct SharedPillLook final : DialogPillButtonLookAndFeel, juce::DeletedAtShutdown
{
    // Clearing the pointer keeps getSharedPillLook() from handing out a deleted look; a call after
    // this would create a new one.
    ~SharedPillLook() override { instance = nullptr; }
    static inline SharedPillLook* instance = nullptr;
};
} // namespace

DialogPillButtonLookAndFeel& CustomErrorDialog::getSharedPillLook()
{
    if (SharedPillLook::instance == nullptr)
        SharedPillLook::instance = new SharedPillLook();
    return *SharedPillLook::instance;
}

CustomErrorDialog::CustomErrorDialog (const juce::String& titleText, const juce::String& messageText)
    : title (titleText)
    , message (messageText)
{
    setTitle (title);
    setDescription (message);
    setWantsKeyboardFocus (true);

    okButton.setButtonText (LocaleManager::getInstance().getText (okTextKey));
    okButton.onClick = [this]
    { onClose(); };
    addAndMakeVisible (okButton);

    // The text colours come from the shared look alone: set on the button, the theme walk would
    // swap the near-black it picks on a bright pill for whatever theme colour had that value.
    auto& look = getSharedPillLook();
    if (&okButton.getLookAndFeel() != &look)
        okButton.setLookAndFeel (&look);
    look.applyThemeColours();

    // Paired with removeListener in the destructor; without that the locale manager would keep a
    // pointer to a deleted dialog.
    LocaleManager::getInstance().addListener (this);
    repaint();
    setSize (400, 250);
}

CustomErrorDialog::~CustomErrorDialog()
{
    LocaleManager::getInstance().removeListener (this);
    // The shared look is not owned by this dialog, so the button lets go of it before it is
    // destroyed.
    okButton.setLookAndFeel (nullptr);
}

std::unique_ptr<CustomErrorDialog> CustomErrorDialog::show (juce::Component& parent, const juce::String& title, const juce::String& message,
    std::function<void()> closeCallback)
{
    auto dialog = std::make_unique<CustomErrorDialog> (title, message);

    if (closeCallback)
        dialog->closeCallback = std::move (closeCallback);

    parent.addAndMakeVisible (*dialog);
    const auto pw = parent.getWidth(), ph = parent.getHeight();
    // A 360 x 220 parent gives a 328 x 188 dialog. The minimum wins over the 16 px gap: a parent
    // 300 wide would leave 268, but the dialog stays 280 wide.
    dialog->setSize (juce::jmin (400, juce::jmax (280, pw - 32)), juce::jmin (250, juce::jmax (180, ph - 32)));
    dialog->setCentrePosition (pw / 2, ph / 2);
    // Passing true also takes the keyboard focus, which keyPressed() needs to receive Return and
    // Escape.
    dialog->toFront (true);
    return dialog;
}

void CustomErrorDialog::onClose()
{
    // Moved out first, so that it runs once even if the owner deletes the dialog before the
    // posted call arrives.
    auto callback = std::move (closeCallback);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly; a second
    // onClose() then finds nothing to post.
    closeCallback = nullptr;

    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);

    if (callback)
        juce::MessageManager::callAsync (std::move (callback));
}

void CustomErrorDialog::refreshTheme()
{
    getSharedPillLook().applyThemeColours();
    okButton.repaint();
    repaint();
}

void CustomErrorDialog::localeChanged()
{
    // The message may run after the dialog is gone. The SafePointer becomes null in that case, and
    // the update is skipped.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<CustomErrorDialog> (this)]
        {
            if (safe != nullptr)
                safe->okButton.setButtonText (LocaleManager::getInstance().getText (okTextKey)); });
}

bool CustomErrorDialog::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey || key == juce::KeyPress::escapeKey)
    {
        onClose();
        return true;
    }

    return false;
}

void CustomErrorDialog::paint (juce::Graphics& g)
{
    using namespace WidgetColours;

    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto narrow = isNarrow();
    const juce::Colour base = blackBase;

    paintDialogCard (g, w, h, 2.0f);

    const auto m = narrow ? 14 : 20;
    g.setColour (contrastingTextColour (base, 1.0f));
    g.setFont (juce::Font (narrow ? 18.0f : 24.0f, juce::Font::bold));
    g.drawText (title, m, m, juce::jmax (0, getWidth() - 2 * m), 40, juce::Justification::centredTop, true);

    if (message.isEmpty())
        return;

    g.setColour (contrastingTextColour (base, 0.8f));
    g.setFont (juce::Font (narrow ? 13.0f : 16.0f));
    // The y value is the baseline of the first line, not its top, and longer lines wrap at the
    // given width.
    g.drawMultiLineText (message, narrow ? 18 : 30, narrow ? 50 : 70, juce::jmax (0, getWidth() - (narrow ? 36 : 60)),
        juce::Justification::left, 0.0f);
}

void CustomErrorDialog::resized()
{
    const auto w = getWidth(), h = getHeight();
    // An eighth of the width stays free on each side, but at least 16 px: a 400 px dialog gets
    // margins of 50 and a 300 px button, a 280 px one margins of 35 and a 210 px button.
    const auto margin = juce::jmax (16, w / 8);
    okButton.setBounds (margin, h - 60, juce::jmax (0, w - 2 * margin), 40);
}

void paintDialogCard (juce::Graphics& g, float w, float h, float glowInset)
{
    using namespace WidgetColours;

    const juce::Rectangle<float> card (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f));
    g.setColour (blackBase);
    g.fillRoundedRectangle (card, 12.0f);

    juce::ColourGradient outline (frameBorderStart, 1.0f, 1.0f, frameBorderEnd, w - 1.0f, h - 1.0f, false);
    outline.addColour (0.5, frameBorderMiddle);
    g.setGradientFill (outline);
    g.drawRoundedRectangle (card, 12.0f, 2.0f);

    // In a radial gradient the second point sets the radius, here 0.6 of the height: 150 px for a
    // card 250 high, whatever its width.
    g.setGradientFill (juce::ColourGradient (glowCentre, w * 0.5f, h * 0.5f, glowEdge, w * 0.5f + 0.6f * h, h * 0.5f, true));
    g.fillRoundedRectangle (juce::Rectangle<float> (glowInset, glowInset, juce::jmax (0.0f, w - 2.0f * glowInset), juce::jmax (0.0f, h - 2.0f * glowInset)), 10.0f);
}
