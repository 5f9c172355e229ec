/*
 * Tests signing in by phone, where a dialog fetches a code from a local server, shows it as a QR
 * code and polls until the server approves, denies or expires it. The fixture answers the code
 * request and records the dialog's callbacks, while the tests queue each poll reply and fire the
 * poll by hand instead of waiting for the timer. Callbacks arrive through the message loop, so
 * tests pump messages before counting them. A separate test compares the QR view, both its matrix
 * and its painted pixels, with the encoder library.
 */
#include "ui/signin/SignInTestSupport.h"

#include "ui/signin/PhoneSignInDialog.h"

#include <qrcodegen/qrcodegen.hpp>

using namespace SignInTest;
using AccountTest::pump;
using AccountTest::pumpUntil;

namespace
{
const juce::String tokenPath = "api/v1/authentication/oauth/device/token/";

// Owns one dialog at a time and counts what it reports, so a test can check that an ending calls
// back once and not twice.
struct PhoneSignIn : OverlayFixture
{
    void SetUp() override
    {
        OverlayFixture::SetUp();
        // The tests compare labels with literal English text, so the language must be set before a
        // dialog is built.
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        page.setSize (1380, 900);
        auto* o = new juce::DynamicObject();
        o->setProperty ("device_code", "dev-secret");
        o->setProperty ("user_code", "ABCD");
        o->setProperty ("verification_uri", server.baseAddress() + "device");
        o->setProperty ("interval", 5);
        o->setProperty ("expires_in", 600);
        // Wrapping the raw object in a var hands it to reference counting, which frees it once the
        // text has been made.
        server.setReply ("api/v1/authentication/oauth/device/code/", Reply::json (200, juce::JSON::toString (juce::var (o), true)));
    }

    void TearDown() override
    {
        phone.reset();
        OverlayFixture::TearDown();
    }

    // Opening again destroys the previous dialog, so a reference from an earlier call must not be
    // used afterwards.
    PhoneSignInDialog& open()
    {
        PhoneSignInDialog::Callbacks callbacks;
        callbacks.onSignedIn = [this] (const social::SignInResult& r)
        {
            signedIn.push_back (r);
            attachedAtCallback = phone != nullptr && phone->getParentComponent() != nullptr;
        };
        callbacks.onCancelled = [this] { ++cancelled; };
        phone = std::make_unique<PhoneSignInDialog> ("Korvane Limiter on test", std::move (callbacks));
        page.addAndMakeVisible (*phone);
        phone->setBounds (470, 130, 440, 640);
        return *phone;
    }

    void waitForCode()
    {
        // A failed ASSERT leaves only this helper and not the calling test, which then goes on
        // with a dialog that is not waiting.
        ASSERT_TRUE (pumpUntil ([this]
            { return phone->getState() == PhoneSignInDialog::State::Waiting; }));
    }

    void pollWith (int status, const juce::String& body)
    {
        server.queueReply (tokenPath, Reply::json (status, body));
        // Calling the timer callback directly saves waiting out the 5 second interval. The reply
        // has to be queued first, as this is what sends the request.
        phone->getFlow().timerCallback();
        ASSERT_TRUE (pumpUntil ([this]
            { return ! phone->getFlow().isPollInFlight(); }));
        // Leaves time for messages posted by the finished poll to reach the dialog.
        pump (20);
    }

    std::unique_ptr<PhoneSignInDialog> phone;
    std::vector<social::SignInResult> signedIn;
    // Starts as true, so only a callback that ran with the dialog already detached can make it
    // false.
    bool attachedAtCallback = true;
    int cancelled = 0;
};
} // namespace

TEST_F (PhoneSignIn, WaitsWithTheApprovalAddressAsAQrCode)
{
    auto& d = open();
    EXPECT_EQ (d.getState(), PhoneSignInDialog::State::Starting);
    // The three escaped bytes are the UTF-8 form of an ellipsis and need CharPointer_UTF8, since a
    // plain char pointer is taken as ASCII by juce::String.
    EXPECT_EQ (d.getStatusLabel().getText(), juce::String (juce::CharPointer_UTF8 ("Getting a code\xe2\x80\xa6")));
    waitForCode();
    EXPECT_EQ (d.getStatusLabel().getText(), juce::String (juce::CharPointer_UTF8 ("Waiting for your phone\xe2\x80\xa6")));
    EXPECT_EQ (d.getCodeLabel().getText(), "Code: ABCD");
    // The address is built from the verification_uri of the reply, with the approve path and the
    // user code added.
    EXPECT_EQ (d.getSignInCode().getText(), server.baseAddress() + "device/approve?user_code=ABCD");
    EXPECT_EQ (d.getSignInCode().getWidth(), 200);
    EXPECT_EQ (d.getSignInCode().getHeight(), 200);
    EXPECT_FALSE (d.getNewCodeButton().isVisible());
    const auto request = juce::JSON::parse (server.getRequests().back().body);
    EXPECT_EQ (request["provider_hint"].toString(), "any");

    // The white frame around the code, 8 px wide, is painted by the dialog.
    const auto image = WidgetTest::snapshot (d);
    const auto code = d.getSignInCode().getBounds();
    // Four pixels outside the code's edge is the middle of the 8 px frame, away from any blended
    // border.
    EXPECT_EQ (image.getPixelAt (code.getX() - 4, code.getCentreY()).getBrightness(), 1.0f);
    EXPECT_EQ (image.getPixelAt (code.getCentreX(), code.getY() - 4).getBrightness(), 1.0f);
    WidgetTest::savePng (image, "phone-waiting", "signin");
}

// Each ending of the wait: its status text, whether NEW CODE is offered and the code hidden.
TEST_F (PhoneSignIn, EndingsShowTheirStatusAndOfferANewCode)
{
    struct Case
    {
        int status;
        const char* body;
        PhoneSignInDialog::State state;
        const char* text;
    };
    const Case cases[] = {
        { 400, R"({"error": "access_denied"})", PhoneSignInDialog::State::Denied, "The sign-in was denied on your phone." },
        { 400, R"({"error": "expired_token"})", PhoneSignInDialog::State::Expired, "This code expired. Get a new one to try again." },
        { 500, R"({"error": "server_error"})", PhoneSignInDialog::State::Failed,
            "Could not reach Korvane. Check your connection and get a new code." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.body);
        auto& d = open();
        waitForCode();
        // A pending answer also comes with status 400, so the dialog has to tell it from a real
        // ending by the error word and not by the status.
        pollWith (400, R"({"error": "authorization_pending"})");
        EXPECT_EQ (d.getState(), PhoneSignInDialog::State::Waiting);
        pollWith (c.status, c.body);
        EXPECT_EQ (d.getState(), c.state);
        EXPECT_EQ (d.getStatusLabel().getText(), c.text);
        EXPECT_TRUE (d.getNewCodeButton().isVisible());
        EXPECT_EQ (d.getNewCodeButton().getButtonText(), "NEW CODE");
        EXPECT_EQ (d.getSignInCode().getModuleCount(), 0);
        EXPECT_EQ (d.getCodeLabel().getText(), "");
        // This is the device_code from SetUp, which belongs between client and server and must not
        // reach the screen.
        EXPECT_FALSE (d.getStatusLabel().getText().contains ("dev-secret"));
        if (c.state == PhoneSignInDialog::State::Expired)
            WidgetTest::savePng (WidgetTest::snapshot (d), "phone-expired", "signin");

        // NEW CODE asks for another code and waits again.
        const auto before = server.getRequests().size();
        d.getNewCodeButton().triggerClick();
        pump (5);
        waitForCode();
        // Only growth is checked, as the exact number of requests is not what matters here.
        EXPECT_GT (server.getRequests().size(), before);
        EXPECT_FALSE (d.getNewCodeButton().isVisible());
        EXPECT_TRUE (signedIn.empty());
        EXPECT_EQ (cancelled, 0);
    }
}

// Guards against the owner deleting a dialog that is still inside its own callback: the one
// result is posted after the dialog has left its parent.
TEST_F (PhoneSignIn, ApprovalAndCancelEachCallBackOnceAfterDetaching)
{
    auto& d = open();
    waitForCode();
    // One hour ahead in milliseconds, so the token has not expired when the dialog receives it.
    const auto access = AccountTest::jwtExpiringAt (juce::Time::currentTimeMillis() + 3600000);
    pollWith (200, "{\"token\": \"" + access + "\", \"refresh_token\": \"r\", \"approved_via\": \"phone\"}");
    ASSERT_TRUE (pumpUntil ([this]
        { return ! signedIn.empty(); }));
    pump (50);
    ASSERT_EQ (signedIn.size(), 1u);
    EXPECT_FALSE (attachedAtCallback);
    EXPECT_EQ (signedIn[0].token, access);
    EXPECT_EQ (signedIn[0].approvedVia, "phone");
    EXPECT_EQ (d.getState(), PhoneSignInDialog::State::Approved);

    // This deletes the approved dialog, so d is dangling from here on.
    auto& again = open();
    waitForCode();
    again.getCancelButton().triggerClick();
    pump (20);
    again.getCancelButton().triggerClick(); // a second press finds no callback
    pump (50);
    EXPECT_EQ (cancelled, 1);
    EXPECT_EQ (again.getParentComponent(), nullptr);
    EXPECT_FALSE (again.getFlow().isActive());
    // Still the one result from the approval: cancelling the second dialog must not report a
    // sign-in.
    EXPECT_EQ (signedIn.size(), 1u);
}

TEST (QrCodeView, MatrixAndPaintedModulesMatchTheEncoder)
{
    const juce::String address ("https://account.korvane.example/device/approve?user_code=ABCD");
    // The correction level has to be the one the view uses; another level gives a different
    // pattern and possibly a different size.
    const auto reference = qrcodegen::QrCode::encodeText (address.toRawUTF8(), qrcodegen::QrCode::Ecc::MEDIUM);
    const auto n = reference.getSize();

    QrCodeComponent view;
    view.setSize (200, 200);
    view.setText (address);
    ASSERT_EQ (view.getModuleCount(), n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            ASSERT_EQ (view.isDark (x, y), reference.getModule (x, y)) << x << "," << y;

    // Two modules of quiet zone on each side: module (x, y) is centred at ((x + 2.5) m, (y + 2.5) m).
    const auto image = WidgetTest::snapshot (view);
    // The view spans the modules plus two light ones on either side. With n = 33, for example, m
    // is 200 / 37 = 5.4 px and module (0, 0) is sampled at 2.5 * 5.4, pixel 13. Sampling the
    // centres keeps blurred module edges out of the result.
    const auto m = 200.0 / (n + 4);
    // Counting gives a single failure with a total instead of one message for each wrong module.
    int mismatches = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const auto px = image.getPixelAt ((int) ((x + 2.5) * m), (int) ((y + 2.5) * m));
            if ((px.getBrightness() < 0.5f) != reference.getModule (x, y))
                ++mismatches;
        }
    EXPECT_EQ (mismatches, 0);
    EXPECT_GT (image.getPixelAt (2, 100).getBrightness(), 0.9f) << "the quiet zone is light";
    WidgetTest::savePng (image, "qr-code", "signin");

    // The same text is not encoded again; an empty one shows nothing.
    view.setText (address);
    // The count covers the whole life of the view, so 1 means the second call with equal text did
    // no work.
    EXPECT_EQ (view.getEncodeCount(), 1);
    view.setText ({});
    EXPECT_EQ (view.getModuleCount(), 0);
}
