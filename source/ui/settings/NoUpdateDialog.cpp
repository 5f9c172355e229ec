/*
 * Puts a title, a message with the version text and an OK button on a small card that takes itself
 * down. The constructor fills the controls and starts the timer. The OK button and timerCallback()
 * both end in close(), where the closed flag lets the first caller do the work and turns a second
 * one away. onClose is taken when that happens, so a callback set later is not run.
 */
#include "ui/settings/NoUpdateDialog.h"

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/CustomErrorDialog.h"
#include "ui/foundation/widgets/WidgetColours.h"

namespace
{
// An empty text, or one that starts with '[', counts as a missing translation: "[some_key]" gives
// the fallback. A real translation must therefore not begin with that character.
juce::String textOr (const char* key, const char* fallback)
{
    const auto text = LocaleManager::getInstance().getText (key);
    return text.isEmpty() || text.startsWithChar ('[') ? juce::String (fallback) : text;
}
} // namespace

NoUpdateDialog::NoUpdateDialog (const juce::String& versionText)
{
    titleLabel.setText (textOr ("update_no_update_title", "You're Up to Date!"), juce::dontSendNotification);
    titleLabel.setFont (juce::Font (22.0f, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setColour (juce::Label::textColourId, WidgetColours::text);

    messageLabel.setText (textOr ("update_no_update_message", "You are running the latest version.") + "\n" + versionText,
        juce::dontSendNotification);
    messageLabel.setFont (juce::Font (14.0f));
    messageLabel.setJustificationType (juce::Justification::centred);
    messageLabel.setColour (juce::Label::textColourId, WidgetColours::lightGrey);

    okButton.setButtonText ("OK");
    okButton.setColour (juce::TextButton::textColourOffId, WidgetColours::text);
    okButton.setColour (juce::TextButton::textColourOnId, WidgetColours::text);
    okButton.onClick = [this]
    { close(); };

    for (auto* child : std::initializer_list<juce::Component*> { &titleLabel, &messageLabel, &okButton })
        addAndMakeVisible (child);

    setSize (380, 200);
    startTimer (closeDelayMs);
}

NoUpdateDialog::~NoUpdateDialog()
{
    stopTimer();
}

void NoUpdateDialog::timerCallback()
{
    close();
}

void NoUpdateDialog::close()
{
    // A JUCE timer repeats until it is stopped, so it is stopped before anything else, even when
    // the card is already closed.
    stopTimer();
    if (closed)
        return;
    closed = true;

    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);

    // The callback is moved into the message and runs after close() has returned. An owner that
    // deletes the card in onClose therefore does not destroy it inside its own click or timer
    // handler.
    if (auto callback = std::move (onClose))
        juce::MessageManager::callAsync (std::move (callback));
}

void NoUpdateDialog::paint (juce::Graphics& g)
{
    paintDialogCard (g, (float) juce::jmax (0, getWidth()), (float) juce::jmax (0, getHeight()), 3.0f);
}

void NoUpdateDialog::resized()
{
    // At 380 x 200 the title spans y 20 to 56, the message 64 to 114, and the button starts at
    // 122.
    auto area = getLocalBounds().withTrimmedLeft (24).withTrimmedRight (24).withTrimmedTop (20).withTrimmedBottom (20);
    area.setSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight()));

    titleLabel.setBounds (area.removeFromTop (juce::jmin (36, area.getHeight())));
    area.removeFromTop (juce::jmin (8, area.getHeight()));
    messageLabel.setBounds (area.removeFromTop (juce::jmin (50, area.getHeight())));
    okButton.setBounds ((getWidth() - 100) / 2, messageLabel.getBottom() + 8, 100, 36);
}
