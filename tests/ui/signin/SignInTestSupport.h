#pragma once

#include "account/SessionTestSupport.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/signin/AuthLandingOverlay.h"
#include "ui/signin/AuthSignupDialog.h"
#include "ui/signin/TwoFactorAuthDialog.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <memory>

namespace SignInTest
{
using Reply = LocalHttpServer::Reply;

const juce::String authPath = "api/v1/authentication/auth/";
const juce::String twoFactorPath = "api/v1/authentication/two-factor-authentication/";
const juce::String profilePath = "api/v1/profile/";

/** The session the token file holds now, read as the next start reads it. */
struct StoredSession
{
    juce::String token, refreshToken, fullName, email;
    juce::int64 expirationTime = 0;
};

inline StoredSession readStoredSession()
{
    LoginUtilities reader;
    reader.loadTokenData();
    reader.setLoggedIn (false);
    return { reader.token, reader.refreshToken, reader.userFullName, reader.userEmailAddress, reader.expirationTime };
}

/** An overlay over the product's parameter tree on a page of the given size, with a local
    account service and a private data folder. */
struct OverlayFixture : AccountTest::SessionFixture
{
    void SetUp() override
    {
        AccountTest::SessionFixture::SetUp();
        WidgetTest::useDefaultTheme();
        processor = std::make_unique<YSRALimiterAudioProcessor>();
    }

    void TearDown() override
    {
        errorCards();
        overlay.reset();
        page.removeAllChildren();
        processor.reset();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        WidgetTest::useDefaultTheme();
        AccountTest::SessionFixture::TearDown();
    }

    AuthLandingOverlay& make (int width = 1380, int height = 900)
    {
        overlay = std::make_unique<AuthLandingOverlay> (processor->getParameters());
        page.setSize (width, height);
        page.addAndMakeVisible (*overlay);
        overlay->setBounds (page.getLocalBounds());
        AccountTest::pump (20); // the posted language set-up
        return *overlay;
    }

    AuthSignupDialog& dialog() { return *overlay->getSignupDialog(); }

    /** The error cards on the page (the dialog's own is one of them). */
    std::vector<CustomErrorDialog*> errorCards()
    {
        std::vector<CustomErrorDialog*> cards;
        for (auto* child : page.getChildren())
            if (auto* card = dynamic_cast<CustomErrorDialog*> (child))
                cards.push_back (card);
        return cards;
    }

    juce::String shownErrorMessage()
    {
        const auto cards = errorCards();
        return cards.empty() ? juce::String() : cards.back()->getMessageText();
    }

    std::unique_ptr<YSRALimiterAudioProcessor> processor;
    juce::Component page;
    std::unique_ptr<AuthLandingOverlay> overlay;
};
} // namespace SignInTest
