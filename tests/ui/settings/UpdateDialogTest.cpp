/*
 * Checks the update dialog's content, placement, compact form, translation and colours, without
 * starting a download. A helper builds the version data, and the fixture puts the dialog into a
 * parent whose size the tests vary. Placement is not assumed to follow a resized parent: the tests
 * call positionInParent() after changing the parent or the area. Expected texts are looked up in
 * the current language, so the same comparison works after a switch.
 */
#include "UpdateTestSupport.h"

#include "ui/foundation/LocaleManager.h"
#include "ui/settings/UpdateDialog.h"

using namespace UpdateTest;

namespace
{
VersionCheckService::VersionInfo makeInfo (bool withNotes, bool forced = false)
{
    VersionCheckService::VersionInfo info;
    info.currentVersion = "2.1.0";
    info.releaseDate = "2026-12-01";
    info.releaseNotes = withNotes ? "Faster meters\nNew themes\nA calmer start-up" : "";
    info.forceUpdate = forced;
    info.valid = true;
    return info;
}

// Looks the key up at the time of the call, so an expectation made after a language switch is in
// the new language.
juce::String text (const char* key)
{
    return LocaleManager::getInstance().getText (key);
}
} // namespace

class UpdateDialogTest : public UpdateFixture
{
protected:
    // A second call destroys the dialog of the first, so references returned earlier are dead from
    // then on. The dialog is added to its parent first because its place is worked out from the
    // parent's size.
    UpdateDialog& show (const VersionCheckService::VersionInfo& info, bool expand)
    {
        dialog = std::make_unique<UpdateDialog> (info, expand);
        parent.addAndMakeVisible (*dialog);
        dialog->positionInParent();
        return *dialog;
    }

    // The dialog goes before the language changes back and before the base fixture takes down its
    // parent. The locale manager is shared by the whole process, so a German test would otherwise
    // affect those that follow.
    void TearDown() override
    {
        dialog.reset();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        UpdateFixture::TearDown();
    }

    std::unique_ptr<UpdateDialog> dialog;
};

TEST_F (UpdateDialogTest, WithoutNotesThereIsNoToggleAndTheCardIsShort)
{
    // Asks for expanded notes although there are none; the request has to be ignored.
    auto& d = show (makeInfo (false), true);
    EXPECT_EQ (d.getNotesToggle(), nullptr);
    EXPECT_EQ (d.getNotesViewport(), nullptr);
    EXPECT_FALSE (d.areNotesExpanded());
    EXPECT_EQ (d.getHeight(), 220);
    EXPECT_EQ (d.getTitleLabel().getText(), text ("update_title"));
    EXPECT_EQ (d.getVersionLabel().getText(), text ("update_version_prefix") + "2.1.0 (2026-12-01)");
}

TEST_F (UpdateDialogTest, NotesFoldOutAndBackAndTheDialogIsPlacedAgain)
{
    auto& d = show (makeInfo (true), true);
    ASSERT_NE (d.getNotesToggle(), nullptr);
    EXPECT_TRUE (d.areNotesExpanded());
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (24, 700 - 480 - 40, 450, 480));
    EXPECT_TRUE (d.getNotesViewport()->isVisible());
    EXPECT_EQ (d.getNotesToggle()->getText(), text ("update_hide_notes"));
    EXPECT_TRUE (d.getNotesToggle()->isExpanded());
    EXPECT_GT (d.getNotesLabel()->getHeight(), 0);

    WidgetTest::savePng (WidgetTest::snapshot (host), "update_dialog_expanded", "settings");

    d.getNotesToggle()->onClick();
    EXPECT_FALSE (d.areNotesExpanded());
    EXPECT_FALSE (d.getNotesViewport()->isVisible());
    EXPECT_EQ (d.getNotesToggle()->getText(), text ("update_whats_new"));
    // The bottom edge stays at 700 - 40 = 660, so folding moves the top from 180 down to 440.
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (24, 700 - 220 - 40, 450, 220));
}

TEST_F (UpdateDialogTest, PlacementFollowsTheParentOrTheGivenArea)
{
    parent.setBounds (0, 0, 600, 400);
    auto& d = show (makeInfo (false), false);
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (24, 140, 450, 220));

    // A fixed area of 400 px leaves 12 px on both sides: x is 100 + 12 and the width 400 - 24 =
    // 376.
    d.setPlacementArea ({ 100, 50, 400, 300 }, nullptr);
    d.positionInParent();
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (112, 62, 376, 220));

    juce::Rectangle<int> provided (0, 0, 800, 600);
    // The callback wins over the fixed area and is asked again at each placement, so changing the
    // captured rectangle is enough. In 800 px the width stops at 520, centred at 400.
    d.setPlacementArea ({ 1, 1, 1, 1 }, [&provided]
        { return provided; });
    d.positionInParent();
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (400 - 260, 12, 520, 220));

    provided = {};
    d.positionInParent();
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (40, 36, 520, 220)) << "an empty area is the parent below its top strip";
}

TEST_F (UpdateDialogTest, ForcedUpdateHasOnlyACentredDownloadButton)
{
    struct Case
    {
        int parentWidth;
        int buttonWidth;
    };
    for (const auto c : { Case { 1000, 220 }, Case { 400, 180 } })
    {
        SCOPED_TRACE (c.parentWidth);
        parent.setBounds (0, 0, c.parentWidth, 700);
        auto& d = show (makeInfo (false, true), false);
        EXPECT_EQ (d.getDismissButton(), nullptr);
        const auto button = d.getDownloadButton().getBounds();
        EXPECT_EQ (button.getWidth(), c.buttonWidth);
        // One pixel of tolerance covers the rounding when an odd remainder is halved.
        EXPECT_NEAR (button.getCentreX(), d.getWidth() / 2, 1);
        EXPECT_EQ (button.getY(), d.getHeight() - 60);
    }
}

TEST_F (UpdateDialogTest, NarrowDialogUsesCompactSizes)
{
    parent.setBounds (0, 0, 400, 700);
    auto& d = show (makeInfo (true), true);
    ASSERT_LT (d.getWidth(), 380);
    EXPECT_TRUE (d.isCompact());
    EXPECT_FLOAT_EQ (d.getTitleLabel().getFont().getHeight(), 18.0f);
    EXPECT_EQ (d.getTitleLabel().getBounds(), juce::Rectangle<int> (16, 16, 320, 34));
    EXPECT_FLOAT_EQ (d.getVersionLabel().getFont().getHeight(), 13.0f);
    // 400 less 24 px on both sides is 352, which is under the compact limit of 380. The buttons
    // share 352 - 2 * 12 - 10 = 318, so both get 159 and the second starts at 12 + 159 + 10 = 181.
    ASSERT_EQ (d.getWidth(), 352);
    EXPECT_EQ (d.getDownloadButton().getBounds(), juce::Rectangle<int> (12, d.getHeight() - 60, 159, 40));
    EXPECT_EQ (d.getDismissButton()->getBounds(), juce::Rectangle<int> (181, d.getHeight() - 60, 159, 40));
    WidgetTest::savePng (WidgetTest::snapshot (host), "update_dialog_compact", "settings");

    parent.setBounds (0, 0, 1000, 700);
    d.positionInParent();
    EXPECT_FALSE (d.isCompact());
    EXPECT_FLOAT_EQ (d.getTitleLabel().getFont().getHeight(), 24.0f);
    EXPECT_EQ (d.getDownloadButton().getX(), 32);
}

TEST_F (UpdateDialogTest, LanguageChangeRereadsEveryTextButTheNotes)
{
    auto& d = show (makeInfo (true), false);
    auto& locale = LocaleManager::getInstance();
    ASSERT_TRUE (locale.loadEmbeddedLanguage ("de"));
    // text() already answers in German, so this waits until the dialog has caught up.
    ASSERT_TRUE (pumpUntil ([&]
        { return d.getTitleLabel().getText() == text ("update_title"); }));
    EXPECT_EQ (d.getDownloadButton().getButtonText(), text ("update_download_button"));
    EXPECT_EQ (d.getDismissButton()->getButtonText(), text ("update_dismiss_button"));
    EXPECT_EQ (d.getNotesToggle()->getText(), text ("update_whats_new"));
    EXPECT_TRUE (d.getVersionLabel().getText().startsWith (text ("update_version_prefix")));
    // Release notes come with the version data, not from the language files, and stay as
    // delivered.
    EXPECT_EQ (d.getNotesLabel()->getText(), makeInfo (true).releaseNotes);
    WidgetTest::savePng (WidgetTest::snapshot (host), "update_dialog_de", "settings");
}

TEST_F (UpdateDialogTest, FollowsTheThemeInBothLooks)
{
    auto& d = show (makeInfo (true), true);
    WidgetTest::pump (50);
    const auto darkTitle = d.getTitleLabel().findColour (juce::Label::textColourId);
    const auto darkTint = d.getCard().getTint();
    WidgetTest::savePng (WidgetTest::snapshot (host), "update_dialog_dark", "settings");

    WidgetTest::useBrightTheme();
    WidgetTest::pump (50);
    EXPECT_NE (d.getTitleLabel().findColour (juce::Label::textColourId), darkTitle);
    EXPECT_NE (d.getCard().getTint(), darkTint);
    // The tint's colour follows the theme while the card has to stay translucent.
    EXPECT_EQ (d.getCard().getTint().getAlpha(), 0xb8);
    WidgetTest::savePng (WidgetTest::snapshot (host), "update_dialog_bright", "settings");
}
