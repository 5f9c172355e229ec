/*
 * Lays out, paints and re-texts the card. Each resize places the tab strip, then hands one column
 * to the layout of the current mode, which also sets which group of components is visible, so
 * switching a mode and sizing it are one step. A language change refreshes texts, then bounds,
 * then colours, while a theme change touches only the colours.
 */
#include "ui/signin/AuthSignupDialog.h"

#include "ui/signin/SignInColours.h"

namespace
{
juce::String text (const char* key)
{
    return LocaleManager::getInstance().getText (key);
}

/** Stacks elements down a column, each taking what is left when it does not fit. */
struct ColumnStack
{
    int x, width, y, bottom;

    // Gap and height are both cut to what is left above bottom. With y = 90 and bottom = 100, next
    // (6, 18) moves y to 96 and returns a row 4 px high; later calls return empty rows at 100.
    juce::Rectangle<int> next (int gap, int height)
    {
        y += juce::jmin (gap, juce::jmax (0, bottom - y));
        const auto h = juce::jmin (height, juce::jmax (0, bottom - y));
        const juce::Rectangle<int> r (x, y, width, h);
        y += h;
        return r;
    }
};

/** A field with the SHOW toggle 60 px wide at its right. */
void placeFieldWithToggle (juce::Rectangle<int> row, juce::Component& field, juce::Component& toggle)
{
    const auto w = row.getWidth();
    // The toggle takes 60 px and a 5 px space, so a 320 px row gives a 255 px field and a toggle
    // starting at 260. Below 66 px the field collapses to zero width instead of going negative.
    field.setBounds (row.withWidth (w >= 66 ? w - 65 : 0));
    toggle.setBounds (row.getX() + w - 60, row.getY(), 60, 34);
}
} // namespace

void AuthSignupDialog::resized()
{
    const auto w = getWidth();
    // Keeps 30 px free at each side until the column reaches 320 px: a 300 px card gets 240 px
    // from x = 30, a 400 px card 320 px from x = 40.
    const auto columnWidth = juce::jmax (0, juce::jmin (w - 60, 320));
    const juce::Rectangle<int> column ((w - columnWidth) / 2, 60, columnWidth, getHeight());

    const auto stripWidth = juce::jmax (1, juce::jmin (w - 40, 380));
    modeTabStrip.setVisible (true);
    modeTabStrip.setBounds ((w - stripWidth) / 2, 16, stripWidth, 40);
    // Social is the middle tab but the last enumerator, so the index cannot be a cast of the mode.
    // The mapping must agree with onTabSelected, which turns an index back into a mode.
    modeTabStrip.selectedIndex = mode == Mode::SignUp ? 0 : mode == Mode::Social ? 1 : 2;
    modeTabStrip.repaint();

    if (mode == Mode::SignUp)
        layoutSignupForm (column);
    else if (mode == Mode::LogIn)
        layoutLoginForm (column);
    else
        layoutSocialCard (column);
}

void AuthSignupDialog::layoutSignupForm (juce::Rectangle<int> column)
{
    // All three groups are set on each layout, so the result does not depend on which mode was
    // shown before.
    setSignupComponentsVisible (true);
    setLoginComponentsVisible (false);
    setSocialComponentsVisible (false);

    // Uncut, the gaps and rows add up to 416 px and end at y = 476. In a shorter column the lowest
    // rows shrink first, down to zero height.
    ColumnStack s { column.getX(), column.getWidth(), column.getY(), column.getY() + column.getHeight() };
    fullNameLabel.setBounds (s.next (14, 18));
    fullNameField.setBounds (s.next (2, 34));
    emailLabel.setBounds (s.next (6, 18));
    emailField.setBounds (s.next (2, 34));
    passwordLabel.setBounds (s.next (6, 18));
    passwordField.setBounds (s.next (2, 34));
    confirmLabel.setBounds (s.next (6, 18));
    placeFieldWithToggle (s.next (2, 34), confirmField, signupShowToggle);
    signUpButton.setBounds (s.next (20, 38));
    switchToLoginLink.setBounds (s.next (20, 22));
    requirementsCaption.setBounds (s.next (22, 14));
    requirementsList.setBounds (s.next (2, 30));
}

void AuthSignupDialog::layoutLoginForm (juce::Rectangle<int> column)
{
    setSignupComponentsVisible (false);
    setLoginComponentsVisible (true);
    setSocialComponentsVisible (false);

    ColumnStack s { column.getX(), column.getWidth(), column.getY(), column.getY() + column.getHeight() };
    loginEmailLabel.setBounds (s.next (14, 18));
    loginEmailField.setBounds (s.next (2, 34));
    loginPasswordLabel.setBounds (s.next (6, 18));
    placeFieldWithToggle (s.next (2, 34), loginPasswordField, loginShowToggle);
    signInButton.setBounds (s.next (20, 38));
    forgotPasswordLink.setBounds (s.next (20, 22));
    backToSignupLink.setBounds (s.next (6, 22));
}

void AuthSignupDialog::paint (juce::Graphics& g)
{
    using namespace SignInColours;
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (dialogBackground.get());
    g.fillRoundedRectangle (bounds, 12.0f);

    const auto glow = highlight.get();
    // A radial glow over the filled background: alpha 0x30 (48 of 255) at the centre, fully
    // transparent at a radius of half the width.
    g.setGradientFill (juce::ColourGradient (glow.withAlpha ((juce::uint8) 0x30), bounds.getCentre(), glow.withAlpha ((juce::uint8) 0),
        { bounds.getRight(), bounds.getCentreY() }, true));
    g.fillRoundedRectangle (bounds, 12.0f);

    // The 2 px stroke is centred on its path, so the 1 px inset keeps its outer half from being
    // clipped.
    const juce::Rectangle<float> frame (1.0f, 1.0f, bounds.getWidth() - 2.0f, bounds.getHeight() - 2.0f);
    g.setGradientFill (borderGradient ({ 0.0f, 0.0f }, { bounds.getWidth(), bounds.getHeight() }));
    g.drawRoundedRectangle (frame, 12.0f, 2.0f);
}

void AuthSignupDialog::mouseDown (const juce::MouseEvent& e)
{
    mouseDownPosition = e.getPosition();
}

void AuthSignupDialog::mouseUp (const juce::MouseEvent& e)
{
    // Only a press and release less than 10 px apart counts as a click on the card; a longer drag
    // leaves the focus alone.
    if ((int) mouseDownPosition.getDistanceFrom (e.getPosition()) >= 10)
        return;

    if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); dynamic_cast<juce::TextEditor*> (focused) != nullptr)
        focused->giveAwayKeyboardFocus();
}

void AuthSignupDialog::localeChanged()
{
    // The refresh is queued on the message thread and the dialog may be deleted before it runs;
    // the SafePointer then turns the call into nothing.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<AuthSignupDialog> (this)]
        {
            if (auto* dialog = safe.getComponent())
                dialog->applyLocaleTexts(); });
}

void AuthSignupDialog::applyLocaleTexts()
{
    fullNameLabel.setText (text ("signupform_full_name"));
    emailLabel.setText (text ("signupform_email"));
    passwordLabel.setText (text ("signupform_password"));
    confirmLabel.setText (text ("signupform_confirm_password"));
    requirementsCaption.setText (text ("signupform_password_requirements"));
    requirementsList.setText (requirementsText());
    // A sign-up in flight keeps its progress text.
    signUpButton.setButtonText (text (signupInFlight ? "signupdialog_creating_account" : "signupform_sign_up"));
    signupShowToggle.setToggleTexts (text ("signupform_show"), text ("signupform_hide"));
    switchToLoginLink.setButtonText (text ("signupform_login_link"));
    loginEmailLabel.setText (text ("signupform_email"));
    loginPasswordLabel.setText (text ("signupform_password"));
    signInButton.setButtonText (text ("loginform_sign_in"));
    loginShowToggle.setToggleTexts (text ("signupform_show"), text ("signupform_hide"));
    backToSignupLink.setButtonText (text ("loginform_back_to_signup"));
    forgotPasswordLink.setButtonText (text ("loginform_forgot_password"));
    forgotPasswordLink.setTooltip (text ("loginform_forgot_password_tooltip"));
    applyPlaceholders();
    applySocialTexts();

    // Needs the new texts in place, because the social card takes the heights of its headline and
    // footnote from their wrapped text.
    resized();
    applyThemeColours();
    repaint();
}

void AuthSignupDialog::applyThemeColours()
{
    using namespace SignInColours;
    const auto textColour = primaryText.get();

    linkLook.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    actionLook.setColour (juce::TextButton::buttonColourId, dialogBackground.get());

    for (auto* label : { &fullNameLabel, &emailLabel, &passwordLabel, &confirmLabel, &loginEmailLabel, &loginPasswordLabel })
        label->setTextColour (textColour);
    requirementsCaption.setTextColour (textColour.withAlpha ((juce::uint8) 209));
    requirementsList.setTextColour (textColour.withAlpha ((juce::uint8) 184));

    for (auto* button : { &signUpButton, &signInButton, &switchToLoginLink, &backToSignupLink })
    {
        button->setColour (juce::TextButton::textColourOffId, textColour);
        button->setColour (juce::TextButton::textColourOnId, textColour);
    }
    forgotPasswordLink.setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xff4a90e2));

    for (auto* field : { &fullNameField, &emailField, &passwordField, &confirmField, &loginEmailField, &loginPasswordField })
    {
        field->textColour = textColour;
        field->applyThemeColours();
        // Set after the field's own applyThemeColours, so that the caret and background given here
        // are the ones that stay.
        field->setColour (juce::CaretComponent::caretColourId, textColour);
        field->setColour (juce::TextEditor::backgroundColourId, fieldTint.get().withAlpha ((juce::uint8) 102));
    }
    applyPlaceholders();

    if (errorDialog != nullptr)
        errorDialog->refreshTheme();
    // The headline stands for the whole social group: setupSocialComponents creates it first and
    // the status, cancel button and footnote before it returns, so one test covers all four.
    if (socialHeadline != nullptr)
    {
        socialHeadline->setTextColour (textColour.withAlpha ((juce::uint8) 230));
        socialStatus->setTextColour (textColour.withAlpha ((juce::uint8) 217));
        socialFootnote->setTextColour (textColour.withAlpha ((juce::uint8) 158));
        socialCancelButton->setColour (juce::TextButton::textColourOffId, textColour);
        socialCancelButton->setColour (juce::TextButton::textColourOnId, textColour);
    }
    modeTabStrip.repaint();
}

void AuthSignupDialog::refreshTheme()
{
    applyThemeColours();
    repaint();
}
