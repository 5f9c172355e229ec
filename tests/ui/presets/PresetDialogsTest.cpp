/*
 * Exercises the preset dialogs and their overlay directly, each under a plain parent component and
 * without an editor. Each dialog's static show() places it in the parent and returns an owning
 * pointer, so the test decides when it dies. Button clicks and answers travel through the message
 * queue, which is why clicks are followed by a pump before callbacks or parentage are checked.
 * Layout expectations are exact pixels worked out from the parent's size.
 */
#include "ui/presets/CustomConfirmDialog.h"
#include "ui/presets/CustomNoticeDialog.h"
#include "ui/presets/CustomPresetDeleteDialog.h"
#include "ui/presets/CustomPresetResaveDialog.h"
#include "ui/presets/CustomPresetSaveDialog.h"
#include "ui/presets/DialogOverlayLayer.h"
#include "ui/presets/PresetPanelTestSupport.h"

using namespace PresetPanelTest;

namespace
{
class PresetDialogs : public WidgetTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetTest::WidgetFixture::SetUp();
        // The language is shared by the whole process, and several tests compare exact English
        // text.
        LocaleManager::getInstance().setLanguage ("en"); // the texts, also when run alone
    }
};

/** A component that counts the presses it receives. */
struct Target : juce::Component
{
    void mouseDown (const juce::MouseEvent&) override { ++presses; }
    int presses = 0;
};
} // namespace

TEST_F (PresetDialogs, OverlayCentresShrinksAndSwallowsOutsideClicksOnlyWhileHosting)
{
    juce::Component host;
    host.setSize (500, 300);
    Target below;
    below.setBounds (0, 0, 500, 300);
    host.addAndMakeVisible (below);
    DialogOverlayLayer layer;
    host.addAndMakeVisible (layer);
    // The layer starts smaller than its final size because setting unchanged bounds would trigger
    // no layout, and the test needs a real resize after the dialogs are added.
    layer.setBounds (0, 0, 400, 200);

    Target big, small;
    big.setSize (600, 400);
    small.setSize (300, 200);
    layer.addAndMakeVisible (big);
    layer.addAndMakeVisible (small);
    EXPECT_EQ (big.getBounds(), juce::Rectangle<int> (600, 400)) << "adding does not move a dialog";
    layer.setBounds (0, 0, 500, 300);
    // The big dialog exceeds the layer, so it shrinks to leave 16 pixels on each side: 500 - 32 =
    // 468 and 300 - 32 = 268. The small one fits and is only centred, at (500 - 300) / 2 = 100 and
    // (300 - 200) / 2 = 50.
    EXPECT_EQ (big.getBounds(), juce::Rectangle<int> (16, 16, 468, 268));
    EXPECT_EQ (small.getBounds(), juce::Rectangle<int> (100, 50, 300, 200));

    // The big dialog covers the point (20, 20), so it has to go before a click there can count as
    // outside. The small one spans x 100 to 400 and y 50 to 250.
    layer.removeChildComponent (&big);
    WidgetTest::Window window (host);
    window.click ({ 20.0f, 20.0f }); // outside the small dialog
    EXPECT_EQ (below.presses, 0) << "swallowed while a dialog is up";
    window.click ({ 250.0f, 150.0f });
    EXPECT_EQ (small.presses, 1);

    // With its last child gone the layer must let clicks through at once, so no bounds are set
    // between here and the click.
    layer.removeChildComponent (&small);
    window.click ({ 20.0f, 20.0f });
    EXPECT_EQ (below.presses, 1) << "passes through once empty, without a resize";
}

TEST_F (PresetDialogs, ButtonsPostOneAnswerAfterLeavingTheParent)
{
    juce::Component parent;
    parent.setSize (300, 200);
    int confirmed = 0, cancelled = 0;
    auto resave = CustomPresetResaveDialog::show (
        parent, "Resave [SIMPLE_L1] + [Warm]?", [&]
        { ++confirmed; },
        [&]
        { ++cancelled; });
    EXPECT_EQ (resave->getBounds(), juce::Rectangle<int> (16, 16, 268, 168));
    resave->getResaveButton().triggerClick();
    pump();
    // The first click has already been answered and the dialog has left its parent. The object
    // still exists because the test owns it, so both buttons can be clicked again to show that
    // neither adds an answer.
    resave->getResaveButton().triggerClick();
    resave->getCancelButton().triggerClick();
    pump (10);
    EXPECT_EQ (resave->getParentComponent(), nullptr);
    EXPECT_EQ (confirmed, 1) << "one answer, once";
    EXPECT_EQ (cancelled, 0);

    // The notice reuses the cancelled counter, which is still 0 here, so any callback run by the
    // deletion would show up in it.
    auto notice = CustomNoticeDialog::show (parent, "Title", "Message", [&]
        { ++cancelled; });
    EXPECT_EQ (notice->getBounds(), juce::Rectangle<int> (16, 16, 268, 168));
    // Centred across the 268 wide dialog: (268 - 120) / 2 = 74. The bottom edge is at 148, 20
    // above the dialog's own.
    EXPECT_EQ (notice->getOkButton().getBounds(), juce::Rectangle<int> (74, 108, 120, 40)) << "centred";
    notice.reset(); // deleting a shown dialog runs nothing
    pump (10);
    EXPECT_EQ (cancelled, 0);
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}

TEST_F (PresetDialogs, DeleteDialogReplacesOnlyThePlaceholder)
{
    juce::Component parent;
    parent.setSize (600, 400);
    // The name itself contains the placeholder text. Substituting again inside the inserted name
    // would damage it or repeat it.
    auto dialog = CustomPresetDeleteDialog::show (parent, "Odd {0} name", {}, {});
    const auto message = dialog->getMessageText();
    // Equal first and last positions mean the name occurs at most once, and the next check rules
    // out that it is absent.
    EXPECT_EQ (message.indexOf ("Odd {0} name"), message.lastIndexOf ("Odd {0} name"));
    EXPECT_TRUE (message.contains ("\"Odd {0} name\""));
    EXPECT_EQ (dialog->getTitleText(), "DELETE PRESET");
}

TEST_F (PresetDialogs, ConfirmLayoutNarrowsBelow380)
{
    juce::Component parent;
    parent.setSize (1000, 800);
    auto dialog = CustomConfirmDialog::show (parent, "T", "M", {}, "Yes", "No");
    // The widths sit on both sides of the switch at 380. At 379 the usable width is 355 and each
    // button gets (355 - 10) / 2 = 172; at 380 they are 316 and 148.
    for (const auto& [width, margin, gap] : { std::tuple { 379, 12, 10 }, std::tuple { 380, 32, 20 }, std::tuple { 450, 32, 20 } })
    {
        dialog->setSize (width, 250);
        const int usable = width - 2 * margin;
        const int button = (usable - gap) / 2;
        EXPECT_EQ (dialog->isNarrow(), width < 380);
        EXPECT_EQ (dialog->getCancelButton().getWidth(), button) << width;
        EXPECT_EQ (dialog->getConfirmButton().getX() - dialog->getCancelButton().getRight(), gap) << width;
        // The pair is centred as a block, with integer division at each step. At 379 that gives 12
        // + 177 - 354 / 2 = 12, so the odd pixel left over ends up on the right.
        EXPECT_EQ (dialog->getCancelButton().getX(), margin + usable / 2 - (2 * button + gap) / 2) << width;
    }
}

TEST_F (PresetDialogs, SaveDialogSnapsHeadingsAndAsksTheColumnForLimiterTypes)
{
    juce::Component parent;
    parent.setSize (900, 700);
    // No group is passed, so no type is preselected and saving stays disabled until one is chosen.
    auto dialog = CustomPresetSaveDialog::show (parent, "Save Preset", "My Preset", {}, {}, {}, {});
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (200, 150, 500, 400));
    EXPECT_FALSE (dialog->getSaveButton().isEnabled());
    EXPECT_FALSE (dialog->getLimiterColumnToggle().isVisible());

    auto& box = dialog->getTypeDropdown();
    // Selecting the id of a heading must land on a real entry. The text is read after a pump so
    // that a correction made through the message queue is included.
    box.setSelectedId (150, juce::sendNotificationSync);
    pump (10);
    EXPECT_EQ (box.getText(), "GRAPHS FULL PANEL");
    box.setSelectedId (1, juce::sendNotificationSync);
    pump (10);
    EXPECT_EQ (box.getText(), "LIMITER FULL STATE");
    EXPECT_TRUE (dialog->getSaveButton().isEnabled());

    // Reference height for the loop below. Limiter types show the column row and squeeze the
    // description to 30, and GLOBAL, placed last, must give the full height back.
    const auto descriptionBefore = dialog->getDescriptionEditor().getHeight();
    for (const char* type : { "YSRA_PASS1", "SIMPLE", "STANDARD", "ENHANCED", "GLOBAL" })
    {
        box.setText (type, juce::sendNotificationSync);
        pump (5);
        const bool limiter = juce::String (type) != "GLOBAL";
        EXPECT_EQ (dialog->getLimiterColumnToggle().isVisible(), limiter) << type;
        EXPECT_EQ (dialog->getSourceColumnLabel().isVisible(), limiter) << type;
        EXPECT_EQ (dialog->getDescriptionEditor().getHeight(), limiter ? 30 : descriptionBefore) << type;
    }
    // The right and bottom edges are at 480 and 380, 20 inside the 500 by 400 dialog.
    EXPECT_EQ (dialog->getCancelButton().getBounds(), juce::Rectangle<int> (400, 340, 80, 40));
}

TEST_F (PresetDialogs, SaveDialogPreselectsAndReportsTrimmedName)
{
    juce::Component parent;
    parent.setSize (900, 700);
    struct Case
    {
        const char* group;
        const char* shown;
        bool columnShown, limiterOne;
    };
    // A group ending in _L2 is split into its type and a cleared column toggle. Groups without a
    // column suffix leave the toggle on, even while it is hidden. A group with no matching entry
    // leaves the type empty, which keeps Save disabled.
    for (const auto& c : { Case { "STANDARD_L2", "STANDARD", true, false }, Case { "GRAPHS_SPLIT", "GRAPHS SPLIT PANEL", false, true },
             Case { "SOFT_LEGACY", "", false, true }, Case { "EQ_FULL", "", false, true } })
    {
        auto dialog = CustomPresetSaveDialog::show (parent, "Save Preset", "My Preset", c.group, {}, {}, {});
        pump (10);
        EXPECT_EQ (dialog->getTypeDropdown().getText(), c.shown) << c.group;
        EXPECT_EQ (dialog->getLimiterColumnToggle().isVisible(), c.columnShown) << c.group;
        EXPECT_EQ (dialog->getLimiterColumnToggle().getToggleState(), c.limiterOne) << c.group;
        EXPECT_EQ (dialog->getSaveButton().isEnabled(), juce::String (c.shown).isNotEmpty()) << c.group;
    }

    juce::String name, type, description;
    // Starts as true, so the final false can only have come from the callback.
    bool limiterOne = true;
    int saves = 0;
    auto dialog = CustomPresetSaveDialog::show (parent, "Save Preset", "My Preset", "YSRA_PASS1_L2", {},
        [&] (const juce::String& n, const juce::String& t, const juce::String& d, bool one)
        {
            ++saves;
            name = n;
            type = t;
            description = d;
            limiterOne = one;
        },
        {});
    pump (10);
    // Only spaces, so nothing remains after trimming and the click must neither save nor close.
    dialog->getNameEditor().setText ("   ", false);
    dialog->getSaveButton().triggerClick();
    pump (10);
    EXPECT_EQ (saves, 0) << "a blank name keeps the dialog open";
    EXPECT_NE (dialog->getParentComponent(), nullptr);

    dialog->getNameEditor().setText ("  Warm  ", false);
    dialog->getDescriptionEditor().setText (" soft ", false);
    // Both clicks are made before the loop runs, so two can be pending for one dialog, yet only
    // one save may be reported.
    dialog->getSaveButton().triggerClick();
    dialog->getSaveButton().triggerClick();
    pump (20);
    EXPECT_EQ (saves, 1);
    EXPECT_EQ (name, "Warm");
    // The group YSRA_PASS1_L2 comes back in two parts, the type without its suffix and the column
    // as a false flag. The name is trimmed, but the description keeps its spaces.
    EXPECT_EQ (type, "YSRA_PASS1");
    EXPECT_EQ (description, " soft ");
    EXPECT_FALSE (limiterOne);
    // A display name with its own mapping is translated, and one without is returned unchanged.
    EXPECT_EQ (presetTypeFromDisplayName ("HARD_SAFETY"), "SAFETY_COLUMN");
    EXPECT_EQ (presetTypeFromDisplayName ("METER_CONTAINER"), "METER_CONTAINER");
}

TEST_F (PresetDialogs, ScreenshotsOfEachDialogInTwoThemes)
{
    juce::Component parent;
    parent.setSize (600, 480);
    for (int theme = 0; theme < 2; ++theme)
    {
        // The switch comes before any dialog of the second round is built, so each is created and
        // drawn under the bright theme.
        if (theme == 1)
            WidgetTest::useBrightTheme();
        const juce::String suffix = theme == 0 ? "default" : "bright";
        // SIMPLE_L1 is a limiter type, so the picture includes the column row.
        auto save = CustomPresetSaveDialog::show (parent, "Save Preset", "My Preset", "SIMPLE_L1", {}, {}, {});
        pump (10);
        savePng (WidgetTest::snapshot (*save), "dialog-save-" + suffix);
        // Each dialog is deleted before the next is shown, so the parent holds one at a time.
        save.reset();
        auto resave = CustomPresetResaveDialog::show (parent, "Resave [SIMPLE_L2] + [Warm]?\nThis will overwrite the existing file.", {}, {});
        savePng (WidgetTest::snapshot (*resave), "dialog-resave-" + suffix);
        resave.reset();
        auto remove = CustomPresetDeleteDialog::show (parent, "Warm", {}, {});
        savePng (WidgetTest::snapshot (*remove), "dialog-delete-" + suffix);
        remove.reset();
        auto notice = CustomNoticeDialog::show (parent, "Preset Saved", "Preset 'Warm' saved successfully\n(12 parameters)", {});
        savePng (WidgetTest::snapshot (*notice), "dialog-notice-" + suffix);
        notice.reset();
        auto confirm = CustomConfirmDialog::show (parent, "Overwrite Preset", "A preset named 'Warm' already exists. Overwrite it?", {}, "Overwrite", "CANCEL");
        const auto image = WidgetTest::snapshot (*confirm);
        savePng (image, "dialog-confirm-" + suffix);
        // The surface is drawn: the centre is not transparent.
        EXPECT_GT (image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2).getAlpha(), 200);
    }
}
