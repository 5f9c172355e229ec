/*
 * Exercises the modal-style error card: its size and place over a parent, its narrow and wide
 * layouts, its painting, its texts in several languages and the way it closes. The caller of
 * show() owns the returned dialog, while the parent only displays it. Closing detaches the dialog
 * at once but posts the callback, so the tests deliver posted messages before they count calls.
 * The language and the shared pill look outlive a single test and are put back afterwards.
 */
#include "WidgetTestSupport.h"

#include "support/MessagePump.h"

#include "ui/foundation/EasingAndContrast.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/theme/ThemeColours.h"

#include "ui/foundation/widgets/CustomErrorDialog.h"
#include "ui/foundation/widgets/DialogPillButtonLookAndFeel.h"

using namespace WidgetTest;

namespace
{
class CustomErrorDialogTest : public WidgetFixture
{
protected:
    // The locale manager is shared by the whole process, so a language left loaded would leak into
    // later tests. Pumping gives whatever the switch posted time to arrive before the base fixture
    // is torn down.
    void TearDown() override
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        pump (20);
        WidgetFixture::TearDown();
    }
};

/** The box around the title's ink: bright pixels in the band above the message. */
juce::Rectangle<int> titleInk (const juce::Image& image, int bandHeight)
{
    // The clip starts at (0, 0), so the box found is in the image's own coordinates. The
    // saturation limit keeps the coloured border and glow out of the result.
    return boundsOf (image.getClippedImage ({ 0, 0, image.getWidth(), bandHeight }),
        [] (juce::Colour c)
        { return c.getBrightness() > 0.7f && c.getSaturation() < 0.3f; });
}
} // namespace

// The card takes the parent's size less 16 px on each side, held between 280 x 180 and 400 x 250,
// and is then centred. For 360 x 240 that gives 328 x 208 at (16, 16); for 200 x 150 the minimum
// wins and x becomes (200 - 280) / 2 = -40.
TEST_F (CustomErrorDialogTest, SizedAndCentredOverItsParent)
{
    struct Case
    {
        int parentWidth, parentHeight;
        juce::Rectangle<int> bounds;
    };

    const Case cases[] = {
        { 1000, 800, { 300, 275, 400, 250 } },
        { 200, 150, { -40, -15, 280, 180 } }, // reaches past the parent's edges
        { 360, 240, { 16, 16, 328, 208 } }, // 16 px inside each edge
    };

    for (const auto& c : cases)
    {
        // Declared before the dialog, so the dialog is destroyed first, while its parent still
        // exists.
        juce::Component parent;
        parent.setSize (c.parentWidth, c.parentHeight);
        auto dialog = CustomErrorDialog::show (parent, "Signup Error", "The e-mail address is already registered.");
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getParentComponent(), &parent);
        EXPECT_TRUE (dialog->isVisible());
        EXPECT_EQ (dialog->getBounds(), c.bounds) << c.parentWidth << " x " << c.parentHeight;
    }

    // Without show() there is no parent to measure, and the card keeps its full default size.
    CustomErrorDialog unshown ("Title", "Message");
    EXPECT_EQ (unshown.getBounds(), juce::Rectangle<int> (0, 0, 400, 250));
}

TEST_F (CustomErrorDialogTest, NarrowAndWideLayouts)
{
    CustomErrorDialog dialog ("Manual Open Error", {});

    // The button is inset by an eighth of the width, rounded down, but by no less than 16. For 380
    // that is 47, so it ends at 380 - 47 = 333; for 120 an eighth would be 15, and 16 applies.
    const std::pair<int, juce::Range<int>> buttons[] = { { 120, { 16, 104 } }, { 379, { 47, 332 } }, { 380, { 47, 333 } },
        { 800, { 100, 700 } } };
    for (const auto& [width, span] : buttons)
    {
        dialog.setSize (width, 250);
        EXPECT_EQ (dialog.getOkButton().getX(), span.getStart()) << width;
        EXPECT_EQ (dialog.getOkButton().getRight(), span.getEnd()) << width;
        EXPECT_EQ (dialog.getOkButton().getY(), 190);
        EXPECT_EQ (dialog.getOkButton().getHeight(), 40);
    }

    // Below 380 px the title is set smaller and starts 14 px in, at 380 px 20 px in.
    dialog.setSize (379, 250);
    EXPECT_TRUE (dialog.isNarrow());
    const auto narrow = titleInk (snapshot (dialog), 48);
    dialog.setSize (380, 250);
    EXPECT_FALSE (dialog.isNarrow());
    const auto wide = titleInk (snapshot (dialog), 60);
    EXPECT_LT (narrow.getHeight(), wide.getHeight());
    // The tolerance covers the gap between the top of the text line and the top of the ink, which
    // depends on the font: 14 to 20 is accepted here, 20 to 28 in the wide layout.
    EXPECT_NEAR (narrow.getY(), 14 + 3, 3);
    EXPECT_NEAR (wide.getY(), 20 + 4, 4);
    EXPECT_NEAR (narrow.getCentreX(), 379 / 2, 2);
    EXPECT_NEAR (wide.getCentreX(), 190, 2);
}

// The card is 400 x 250 with its centre at (200, 125). The point (12, 125) lies 188 px away,
// beyond the glow's reach of 0.6 x 250 = 150.
TEST_F (CustomErrorDialogTest, CardColoursAndTexts)
{
    CustomErrorDialog dialog ("Preset Load Error", {});
    const auto image = snapshot (dialog);

    // Beyond 0.6 h from the centre the glow has faded out: the black base alone.
    EXPECT_TRUE (colourNear (pixel (image, 12, 125), juce::Colour (0xFF000000), 1));
    // At the centre the glow's centre colour lies over it.
    EXPECT_TRUE (colourNear (pixel (image, 200, 125), paintedOver (juce::Colour (0xFF000000), juce::Colour (0x30AA14F0)), 2));
    // The outline starts in the border's first colour at the top-left.
    EXPECT_GT (topPixel (image, opacity, { 0, 20, 3, 5 }).getBlue(), 0xB0);
    EXPECT_EQ (pixel (image, 0, 0).getAlpha(), 0) << "rounded corner";

    // No message: nothing but the title above the button.
    EXPECT_EQ (countPixels (image, [] (juce::Colour c)
                   { return c.getBrightness() > 0.7f; },
                   { 20, 62, 360, 120 }),
        0);
    // The same area now has to hold bright pixels, which shows that the empty count above comes
    // from the missing message.
    CustomErrorDialog withMessage ("Preset Load Error", "Failed to load preset: Vocal Bus");
    EXPECT_GT (countPixels (snapshot (withMessage), [] (juce::Colour c)
                   { return c.getBrightness() > 0.7f; },
                   { 20, 55, 360, 30 }),
        20);

    // The texts contrast with the black base: white.
    EXPECT_GT (topPixel (image, brightness, { 20, 20, 360, 40 }).getBrightness(), 0.95f);
}

TEST_F (CustomErrorDialogTest, TitleAndMessageInTwoLanguages)
{
    auto& locale = LocaleManager::getInstance();

    // A null title means that the language's title is not compared with a fixed text; only its OK
    // label is.
    for (const auto& [language, title, ok] : { std::tuple<const char*, const char*, const char*> { "en", "Signup Error", "OK" },
             std::tuple<const char*, const char*, const char*> { "de", "Registrierungsfehler", "OK" },
             std::tuple<const char*, const char*, const char*> { "es", nullptr, "Aceptar" } })
    {
        ASSERT_TRUE (locale.loadEmbeddedLanguage (language));
        pump (20);
        const auto localisedTitle = locale.getText ("signupdialog_signup_error_title");
        if (title != nullptr)
            EXPECT_EQ (localisedTitle, juce::String::fromUTF8 (title));

        juce::Component parent;
        parent.setSize (600, 400);
        juce::StringPairArray name;
        name.set ("{name}", "Vocal Bus");
        // The name is filled in before show(), which receives the finished message.
        const auto message = replacePlaceholders (locale.getText ("presetpanel_load_error_failed"), name);
        auto dialog = CustomErrorDialog::show (parent, localisedTitle, message);
        EXPECT_EQ (dialog->getTitleText(), localisedTitle);
        EXPECT_EQ (dialog->getTitle(), localisedTitle) << "its accessible title";
        EXPECT_EQ (dialog->getOkButton().getButtonText(), juce::String::fromUTF8 (ok));
        savePng (snapshot (*dialog), juce::String ("error-dialog-") + language);
    }

    // A dialog already open follows a language switch.
    juce::Component parent;
    parent.setSize (600, 400);
    // Spanish is still loaded from the loop, so the button opens with that label and has to change
    // when French is loaded.
    auto dialog = CustomErrorDialog::show (parent, "Title", "Message");
    ASSERT_TRUE (locale.loadEmbeddedLanguage ("fr"));
    pump (30);
    EXPECT_EQ (dialog->getOkButton().getButtonText(), locale.getText ("customnotificationdialog_ok"));
}

TEST_F (CustomErrorDialogTest, OkDetachesAndTheCallbackRunsOnceLater)
{
    // The editor and the counter are declared before the window and the dialogs, so they outlive
    // everything that refers to them.
    juce::Component editor;
    editor.setSize (600, 400);
    Window window (editor);
    int calls = 0;
    auto dialog = CustomErrorDialog::show (editor, "Signup Error", "Try again.", [&]
        { ++calls; });
    // The window takes the focus when the display gets round to it.
    EXPECT_TRUE (pumpUntil ([&]
        { return dialog->hasKeyboardFocus (true); },
        20000));

    // The button's centre is relative to the dialog, so the dialog's position is added to reach
    // the editor's coordinates: (200, 210) + (100, 75) = (300, 285).
    const auto ok = dialog->getOkButton().getBounds().getCentre().toFloat() + dialog->getPosition().toFloat();
    window.press (ok);
    window.release (ok);
    EXPECT_EQ (dialog->getParentComponent(), nullptr) << "detached at once";
    EXPECT_EQ (calls, 0) << "the callback waits until the click has returned";

    // The owner deletes the dialog before the posted call arrives: it still runs, once.
    dialog.reset();
    ASSERT_TRUE (TestHelpers::deliverPostedMessages());
    EXPECT_EQ (calls, 1);

    // Closing again, or a dialog without callback, does nothing more.
    auto second = CustomErrorDialog::show (editor, "Error", {}, [&]
        { ++calls; });
    second->onClose();
    // The second close happens before the first callback is delivered, and still only one call may
    // arrive.
    second->onClose();
    ASSERT_TRUE (TestHelpers::deliverPostedMessages());
    EXPECT_EQ (calls, 2);
    auto silent = CustomErrorDialog::show (editor, "Error", {});
    // With no callback there is nothing to run, but the dialog must still leave its parent.
    silent->onClose();
    ASSERT_TRUE (TestHelpers::deliverPostedMessages());
    EXPECT_EQ (silent->getParentComponent(), nullptr);
    EXPECT_EQ (calls, 2);

    // Return closes it from the keyboard.
    auto keyed = CustomErrorDialog::show (editor, "Error", {}, [&]
        { ++calls; });
    EXPECT_TRUE (keyed->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    ASSERT_TRUE (TestHelpers::deliverPostedMessages());
    EXPECT_EQ (calls, 3);
}

TEST_F (CustomErrorDialogTest, PillButtonLook)
{
    // One look object serves all the dialogs, so the colours applied here stay in it until they
    // are applied again.
    auto& look = CustomErrorDialog::getSharedPillLook();
    look.applyThemeColours();
    EXPECT_EQ (look.findColour (juce::TextButton::buttonColourId).getARGB(), 0u);
    EXPECT_EQ (look.findColour (juce::TextButton::textColourOffId).getARGB(), 0xFFFFFFFFu) << "white on the dark pill";

    juce::TextButton button ("Retry");
    button.setLookAndFeel (&look);
    button.setSize (160, 40);
    auto image = snapshot (button);
    EXPECT_TRUE (colourNear (pixel (image, 10, 20), juce::Colour (0xFF0C0213), 1)) << "pill fill";
    EXPECT_EQ (pixel (image, 0, 0).getAlpha(), 0) << "pill ends";
    const auto ink = topPixel (image, brightness, { 20, 4, 120, 32 });
    EXPECT_GT (ink.getBrightness(), 0.95f);

    // Disabled: the text at half opacity over the pill.
    button.setEnabled (false);
    const auto dim = topPixel (snapshot (button), brightness, { 20, 4, 120, 32 });
    // Half-opaque white over the pill comes to a brightness of about 0.54; the margin allows for
    // text edges that never reach full coverage.
    EXPECT_NEAR (dim.getBrightness(), paintedOver (juce::Colour (0xFF0C0213), juce::Colour (0x80FFFFFF)).getBrightness(), 0.06f);
    button.setEnabled (true);

    // 40 px wide or less: the pill without text.
    button.setSize (40, 40);
    auto whiteInk = [] (juce::Colour c)
    { return c.getBrightness() > 0.7f && c.getSaturation() < 0.3f; };
    EXPECT_EQ (countPixels (snapshot (button), whiteInk), 0);
    // One pixel above the limit text is drawn again. The single letter is short enough to show in
    // so narrow a button.
    button.setSize (41, 40);
    button.setButtonText ("X");
    EXPECT_GT (countPixels (snapshot (button), whiteInk), 0);

    // On a bright theme the pill is bright and its text near-black.
    useBrightTheme();
    look.applyThemeColours();
    const auto expected = contrastingTextColour (Theme::Colours::backgroundDeepV2, 1.0f);
    EXPECT_EQ (look.findColour (juce::TextButton::textColourOffId), expected);
    // Detaches the button from the shared look, then returns theme and look to the default colours
    // so that later tests do not start with the bright ones.
    button.setLookAndFeel (nullptr);
    useDefaultTheme();
    look.applyThemeColours();
}
