#pragma once

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/DialogPillButtonLookAndFeel.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** A rounded card with a title, a multi-line message and an OK pill, shown as a child over a
    parent component. OK (or Return or Escape) detaches it and posts the close callback, which
    runs once on the message thread even when the owner deletes the dialog first. The owner
    owns and deletes the dialog. Texts come from the caller already localised; the OK word
    follows the interface language. Message thread only.
*/
class CustomErrorDialog : public juce::Component,
                          public Theme::ThemeRefreshable,
                          private LocaleListener
{
public:
    /** 400 x 250 until shown. */
    CustomErrorDialog (const juce::String& title, const juce::String& message);
    ~CustomErrorDialog() override;

    /** Adds a new dialog to the parent, sized to it (280 to 400 wide, 180 to 250 high, 16 px
        inside each edge where the parent allows) and centred, in front with the keyboard focus. */
    static std::unique_ptr<CustomErrorDialog> show (juce::Component& parent, const juce::String& title, const juce::String& message,
        std::function<void()> closeCallback = {});

    /** Detaches the dialog from its parent and posts the close callback (only the first time). */
    void onClose();

    const juce::String& getTitleText() const noexcept { return title; }
    const juce::String& getMessageText() const noexcept { return message; }
    juce::TextButton& getOkButton() noexcept { return okButton; }

    /** Below 380 px the fonts and margins are smaller. */
    bool isNarrow() const noexcept { return getWidth() < 380; }

    /** The pill look every error dialog's OK button shares. */
    static DialogPillButtonLookAndFeel& getSharedPillLook();

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void refreshTheme() override;

private:
    void localeChanged() override;

    juce::String title, message;
    juce::TextButton okButton;
    std::function<void()> closeCallback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomErrorDialog)
};

/** Paints the dark rounded card of the small dialogs: fill, gradient outline and the centre glow,
    the glow inset by `glowInset` pixels. Message thread. */
void paintDialogCard (juce::Graphics& g, float width, float height, float glowInset);

