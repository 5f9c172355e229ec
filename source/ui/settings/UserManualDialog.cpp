#include "ui/settings/UserManualDialog.h"

#include "ui/theme/ThemeColours.h"

UserManualDialog::UserManualDialog (const juce::String& languageCode)
    : language (languageCode)
{
    setName ("UserManualDialog");
    closeButton.setClickingTogglesState (false);
    closeButton.onClick = [this]
    {
        if (onCloseRequested)
            onCloseRequested();
    };
    addAndMakeVisible (closeButton);
    LocaleManager::getInstance().addListener (this);
    localeChanged();
}

UserManualDialog::~UserManualDialog()
{
    LocaleManager::getInstance().removeListener (this);
}

void UserManualDialog::setLanguage (const juce::String& languageCode)
{
    language = languageCode;
    repaint();
}

juce::String UserManualDialog::getMessageText() const
{
    juce::StringPairArray values;
    values.set ("{language}", language);
    return replacePlaceholders (LocaleManager::getInstance().getText ("manual_not_available_message"), values);
}

void UserManualDialog::paint (juce::Graphics& g)
{
    g.fillAll (Theme::Colours::backgroundDeep);
    g.setColour (Theme::Colours::textPrimary);
    g.setFont (juce::Font (15.0f));
    g.drawFittedText (getMessageText(), getLocalBounds().reduced (24).withTrimmedBottom (50), juce::Justification::centred, 3);
}

void UserManualDialog::resized()
{
    closeButton.setBounds (getWidth() - 124, getHeight() - 46, 100, 30);
}

void UserManualDialog::refreshTheme()
{
    closeButton.refreshTheme();
    repaint();
}

void UserManualDialog::localeChanged()
{
    closeButton.setButtonText (LocaleManager::getInstance().getText ("manual_close"));
    repaint();
}
