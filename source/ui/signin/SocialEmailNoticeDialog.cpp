/*
 * Shows an address and holds the completion callback until the Done button is clicked. Copying
 * puts the address on the clipboard and switches the button's caption through the copied flag,
 * which a timer resets. refreshTexts derives the captions from that flag and the current language,
 * so it serves construction, copying and language changes alike. preferredHeight and resized share
 * the same insets and row sizes and must be changed together.
 */
#include "ui/signin/SocialEmailNoticeDialog.h"

#include "ui/signin/SignInColours.h"
#include "ui/signin/SignInText.h"

namespace
{
juce::String text (const char* key)
{
    return LocaleManager::getInstance().getText (key);
}
} // namespace

SocialEmailNoticeDialog::SocialEmailNoticeDialog (const juce::String& address, std::function<void()> done)
    : email (address), onDone (std::move (done))
{
    setName ("SocialEmailNoticeDialog");
    titleLabel.setFont (SignInText::makeDialogTitleFont());
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setMinimumHorizontalScale (1.0f);
    bodyLabel.setFont (juce::Font (18.0f));
    bodyLabel.setJustificationType (juce::Justification::topLeft);
    bodyLabel.setMinimumHorizontalScale (1.0f);
    addressLabel.setFont (juce::Font (18.0f, juce::Font::bold));
    addressLabel.setJustificationType (juce::Justification::centred);
    addressLabel.setMinimumHorizontalScale (0.6f);
    addressLabel.setText (email, juce::dontSendNotification);
    for (auto* label : { &titleLabel, &bodyLabel, &addressLabel })
        addAndMakeVisible (*label);

    doneButton.onClick = [this]
    { acknowledge(); };
    copyButton.onClick = [this]
    { copyAddress(); };
    for (auto* button : { &doneButton, &copyButton })
    {
        button->setLookAndFeel (&buttonLook);
        addAndMakeVisible (*button);
    }

    refreshTexts();
    applyColours();
    // setSize runs resized at once, so the labels need their fonts and texts by now.
    setSize (400, preferredHeight (400));
    LocaleManager::getInstance().addListener (this);
}

SocialEmailNoticeDialog::~SocialEmailNoticeDialog()
{
    LocaleManager::getInstance().removeListener (this);
    stopTimer();
    // Members are destroyed in reverse order, so buttonLook goes before the buttons; they must let
    // go of it here.
    for (auto* button : { &doneButton, &copyButton })
        button->setLookAndFeel (nullptr);
}

int SocialEmailNoticeDialog::titleHeight (int width)
{
    return juce::jmax (SignInText::measureTextHeight (text ("social_hidden_email_title"), SignInText::makeDialogTitleFont(), width) + 4, 30);
}

int SocialEmailNoticeDialog::preferredHeight (int width)
{
    // The 44 is the two side insets of 22 in resized. The fixed rows and vertical insets there
    // take 36 + 10 + 40 + 10 + 28 + 10 = 134 pixels, so 150 leaves the body 16 more than its
    // measured height.
    return titleHeight (width - 44) + 150 + SignInText::measureTextHeight (text ("social_hidden_email_body"), juce::Font (18.0f), width - 44);
}

void SocialEmailNoticeDialog::refreshTexts()
{
    titleLabel.setText (text ("social_hidden_email_title"), juce::dontSendNotification);
    bodyLabel.setText (text ("social_hidden_email_body"), juce::dontSendNotification);
    doneButton.setButtonText (text ("social_hidden_email_done"));
    copyButton.setButtonText (text (copied ? "social_hidden_email_copied" : "social_hidden_email_copy"));
}

void SocialEmailNoticeDialog::copyAddress()
{
    juce::SystemClipboard::copyTextToClipboard (email);
    copied = true;
    refreshTexts();
    // Another click within the 1.5 seconds restarts the countdown, so the copied caption stays for
    // the full time after the last click.
    startTimer (1500);
}

void SocialEmailNoticeDialog::timerCallback()
{
    // A juce::Timer repeats until stopped; this one is meant to fire once per copy.
    stopTimer();
    copied = false;
    refreshTexts();
}

void SocialEmailNoticeDialog::acknowledge()
{
    // Taking the callback out first means a second click has nothing to deliver. It is then held
    // in a local, so posting it needs nothing from the dialog after the removal, and it runs only
    // when the button's click handler has returned.
    auto done = std::move (onDone);
    onDone = nullptr;
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
    if (done)
        juce::MessageManager::callAsync (std::move (done));
}

void SocialEmailNoticeDialog::applyColours()
{
    buttonLook.applyThemeColours();
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    bodyLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha ((juce::uint8) 0xeb));
    addressLabel.setColour (juce::Label::textColourId, SignInColours::highlight.get());
    for (auto* button : { &doneButton, &copyButton })
    {
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        button->setColour (juce::TextButton::textColourOnId, SignInColours::primaryAccent.get());
    }
}

void SocialEmailNoticeDialog::paint (juce::Graphics& g)
{
    SignInColours::paintDialogFrame (g, getLocalBounds().toFloat());
}

void SocialEmailNoticeDialog::resized()
{
    auto area = getLocalBounds().reduced (22, 18);
    // Each row takes no more than the height still left, so a short dialog shrinks rows to zero
    // instead of giving negative sizes. The body gets what remains between title and address.
    titleLabel.setBounds (area.removeFromTop (juce::jmin (titleHeight (area.getWidth()), area.getHeight())));
    area.removeFromTop (juce::jmin (10, area.getHeight()));

    const auto buttons = area.removeFromBottom (juce::jmin (40, area.getHeight()));
    area.removeFromBottom (juce::jmin (10, area.getHeight()));
    addressLabel.setBounds (area.removeFromBottom (juce::jmin (28, area.getHeight())));
    area.removeFromBottom (juce::jmin (10, area.getHeight()));
    bodyLabel.setBounds (area);

    // The two buttons share at most 340 pixels, centred, with a gap of 14. At a dialog width of
    // 400 the row is 356 wide, so each button is 163: Copy starts at 30 and Done at 207.
    const auto pair = juce::jmin (buttons.getWidth(), 340);
    const auto each = (pair - 14) / 2;
    const auto left = buttons.getX() + (buttons.getWidth() - pair) / 2;
    copyButton.setBounds (left, buttons.getY(), each, buttons.getHeight());
    doneButton.setBounds (left + each + 14, buttons.getY(), each, buttons.getHeight());
}

void SocialEmailNoticeDialog::refreshTheme()
{
    applyColours();
    repaint();
}

void SocialEmailNoticeDialog::localeChanged()
{
    // The update runs later from the message queue, by which time the dialog may be deleted or
    // dismissed; the safe pointer covers the first case and the parent check the second.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<SocialEmailNoticeDialog> (this)]
        {
            if (auto* dialog = safe.getComponent(); dialog != nullptr && dialog->getParentComponent() != nullptr)
            {
                dialog->refreshTexts();
                dialog->applyColours();
                dialog->resized();
                dialog->repaint();
            } });
}
