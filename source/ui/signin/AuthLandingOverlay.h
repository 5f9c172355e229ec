#pragma once

#include "account/LoginUtilities.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/CaptionLines.h"
#include "ui/foundation/widgets/LabelComponent.h"
#include "ui/foundation/widgets/RoundedDropDownContainer.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class AuthSignupDialog;
class DynamicBackgroundContainer;
class TwoFactorAuthDialog;

/** The sign-in screen laid over the whole editor: hero texts on the left, the sign-up and
    log-in dialog on the right, a language choice, version and copyright lines, the animated
    background behind. While shown it takes every click; Escape (with no card or child dialog
    open) leaves it without touching the session, so the user is never trapped in front of the
    product. It owns the editor's signed-in session and turns log-in, two-factor and sign-up
    results into it. Message thread only.
*/
class AuthLandingOverlay : public juce::Component,
                           public Theme::ThemeRefreshable,
                           private LocaleListener
{
public:
    enum Stage
    {
        SignUpForm = 2,
        LogInForm = 3,
        Finished = 6
    };

    explicit AuthLandingOverlay (juce::AudioProcessorValueTreeState& valueTreeState);
    ~AuthLandingOverlay() override;

    /** Called when a sign-in finished (stage Finished). */
    std::function<void()> onFinished;
    /** Called after the user picked a language here. */
    std::function<void()> onLanguageChanged;
    /** Called when the user left with Escape; without it the overlay hides itself. */
    std::function<void()> onDismissed;

    void setStage (int stage);
    int getStage() const noexcept { return stage; }

    /** Ends the session; the token file keeps only the sync mode. False when the file could not
        be rewritten (it is then deleted, so no session survives). */
    bool signOutAndResetTokenFile();

    /** Asks the service about the stored session; the answer reaches the callback on the message
        thread only while the overlay exists and has a parent. */
    void validateTokenAsync (std::function<void (LoginUtilities::TokenCheck)> callback);

    void ensureSignupDialog();

    /** The title's look: its text fitted into the label, shrunk down to a floor of
        `titleFloorFraction` of its font, then broken between words, and only then cut with "…". */
    class HeroTitleLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        static FittedCaption fit (const juce::Label& label);
        void drawLabel (juce::Graphics&, juce::Label&) override;
    };
    static constexpr float titleFloorFraction = 0.6f;

    /** How the title is laid out in its label at its current text, font and size. */
    FittedCaption getTitleFit() const;

    LoginUtilities& getSession() noexcept { return loginUtilities; }
    AuthSignupDialog* getSignupDialog() const noexcept { return signupDialog.get(); }
    TwoFactorAuthDialog* getTwoFactorDialog() const noexcept { return twoFactorDialog.get(); }
    RoundedDropDownContainer* getLanguageDropdown() const noexcept { return languageDropdown.get(); }
    LabelComponent* getTitleLabel() const noexcept { return titleLabel.get(); }
    LabelComponent* getSubtitleLabel() const noexcept { return subtitleLabel.get(); }
    LabelComponent* getBodyLabel() const noexcept { return bodyLabel.get(); }
    juce::Label* getCopyrightLabel() const noexcept { return copyrightLabel.get(); }
    juce::Label* getVersionLabel() const noexcept { return versionLabel.get(); }
    DynamicBackgroundContainer* getBackground() const noexcept { return backgroundContainer.get(); }
    const juce::String& getPendingLoginEmail() const noexcept { return pendingLoginEmail; }

    // The completions of the sign-in roads; public for the owner's tests.
    void handleLoginResult (bool ok, const juce::String& text);
    void show2FADialog();
    void verify2FACode (const juce::String& code);
    void handleTwoFactorResult (bool ok, const juce::String& text);
    /** `fullName` and `email` name the account the reply belongs to (the form's or the
        provider's; empty when unknown). */
    void handleSignupSuccess (const juce::String& reply, const juce::String& fullName = {}, const juce::String& email = {});
    void fetchUserProfileAndPersist();
    void handleProfileResult (bool ok, const juce::var& profile);

    void paint (juce::Graphics&) override {}
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void visibilityChanged() override;
    void refreshTheme() override;

    static constexpr juce::int64 adoptedAccessTokenMs = 604800000; // 7 days
    static constexpr double defaultRefreshTokenSeconds = 7776000.0; // 90 days

private:
    void requestLogin (const juce::String& email, const juce::String& password);
    /** Takes the tokens over, stores the session at once and finishes. */
    void takeSessionOver (const juce::String& accessToken, const juce::String& refresh);
    void startRefreshIfDue();
    void setupHero();
    void setupLanguageDropdown();
    void handleLanguageSelected();
    void layoutHero();
    void applyThemeColours();
    void applyLocaleTexts();
    void localeChanged() override;
    void showErrorCard (const juce::String& message);
    bool hasOpenChildDialog() const;

    HeroTitleLookAndFeel heroTitleLook; // outlives the title that uses it
    std::unique_ptr<DynamicBackgroundContainer> backgroundContainer;
    std::unique_ptr<AuthSignupDialog> signupDialog;
    std::unique_ptr<RoundedDropDownContainer> languageDropdown;
    std::unique_ptr<juce::Label> copyrightLabel;
    std::unique_ptr<juce::Label> versionLabel;
    std::unique_ptr<LabelComponent> titleLabel, subtitleLabel, bodyLabel;
    juce::Rectangle<int> heroArea;
    juce::AudioProcessorValueTreeState& valueTreeState;
    LoginUtilities loginUtilities;
    juce::String pendingLoginEmail;
    std::unique_ptr<TwoFactorAuthDialog> twoFactorDialog;
    int stage = SignUpForm;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AuthLandingOverlay)
};
