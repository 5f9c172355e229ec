#include "ui/editor/EditorTestSupport.h"
#include "ui/foundation/LanguageSelection.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/CaptionLines.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/RotaryKnobContainer.h"
#include "ui/foundation/widgets/ToggleButtonContainer.h"
#include "ui/foundation/widgets/UpperCaseText.h"

using namespace EditorTest;

namespace
{
class EditorCaptions : public EditorFixture
{
protected:
    void TearDown() override
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        EditorFixture::TearDown();
    }

    /** Visible up to the editor: what a user of that route sees. */
    static bool shownIn (juce::Component& c, juce::Component& root)
    {
        for (auto* p = &c; p != nullptr && p != &root; p = p->getParentComponent())
            if (! p->isVisible())
                return false;
        return true;
    }

    static juce::StringArray words (const juce::String& text)
    {
        juce::StringArray result;
        result.addTokens (text.replaceCharacter ('\n', ' '), " ", "");
        result.removeEmptyStrings();
        return result;
    }

    /** A caption's label breaks only between its words and, wherever a line would fit at the
        floor size, is shown at a size where it fits (so the label draws no "…"). */
    void checkLabel (const juce::String& caption, juce::Label& label, float floorHeight, const juce::String& where)
    {
        const auto shown = label.getText();
        const auto lines = juce::StringArray::fromLines (shown);
        EXPECT_LE (lines.size(), 2) << where;
        EXPECT_EQ (words (shown).joinIntoString (" "), words (toDisplayUpperCase (caption)).joinIntoString (" "))
            << where << ": shown as \"" << shown.replaceCharacter ('\n', '/') << "\"";

        const auto width = (float) label.getBorderSize().subtractedFrom (label.getLocalBounds()).getWidth();
        const auto height = label.getFont().getHeight();
        for (const auto& line : lines)
            if (boldCaptionWidth (line, floorHeight) <= width)
                EXPECT_LE (boldCaptionWidth (line, height), width + 0.5f)
                    << where << ": \"" << line << "\" fits at " << floorHeight << " but is shown at " << height;
        ++checked;
    }

    void checkEverything (juce::Component& root, const juce::String& where)
    {
        for (auto* child : root.getChildren())
            checkTree (*child, root, where);
    }

    void checkTree (juce::Component& c, juce::Component& root, const juce::String& where)
    {
        if (! shownIn (c, root) || c.getWidth() <= 0)
            return;

        if (auto* knob = dynamic_cast<RotaryKnobContainer*> (&c); knob != nullptr && knob->getLabelText().isNotEmpty())
            checkLabel (knob->getLabelText(), knob->getCaptionLabel(), 8.0f, where + " knob " + knob->getLabelText());
        else if (auto* row = dynamic_cast<ToggleButtonContainer*> (&c); row != nullptr && row->getLabelText().isNotEmpty())
            checkLabel (row->getLabelText(), row->getLabel(), 8.0f, where + " switch " + row->getLabelText());
        else if (auto* button = dynamic_cast<HorizontalButton*> (&c); button != nullptr && button->getButtonText().isNotEmpty())
        {
            const auto text = button->getButtonText();
            const auto available = (float) button->getWidth() - 8.0f;
            if (boldCaptionWidth (text, HorizontalButton::captionFloorHeight) <= available)
                EXPECT_LE (boldCaptionWidth (text, button->getShownFontHeight()), available + 0.5f) << where << " button " << text;
            ++checked;
        }

        for (auto* child : c.getChildren())
            checkTree (*child, root, where);
    }

    int checked = 0;
};
} // namespace

// Guards against captions broken inside words ("KANALKOPP/LUNG", "ОТПУСКАНИ/Е") and cut with
// "…" where a smaller size would fit ("GESCHLOS…"), in any language on any route.
TEST_F (EditorCaptions, EveryRouteInEveryLanguageBreaksOnlyBetweenWordsAndShrinksBeforeCutting)
{
    auto& master = open();
    master.setSize (960, 780);
    auto& e = full();
    const auto languages = LocaleManager::getAvailableLanguageCodes();
    ASSERT_EQ (languages.size(), 7);

    for (int language = 0; language < languages.size(); ++language)
    {
        setCurrentLanguageIndex (parameters(), language);
        LocaleManager::getInstance().loadEmbeddedLanguage (languages[language]);
        pump (20);

        for (int route = 0; route <= (int) Route::essentials; ++route)
        {
            e.setActiveMainRoute ((Route) route);
            pump (20);
            const auto image = WidgetTest::snapshot (master); // the panels lay out as they paint
            const auto where = languages[language] + " " + Editor::routeName ((Route) route);
            checkEverything (master, where);

            if (route == (int) Route::limiter && (languages[language] == "de" || languages[language] == "ru" || languages[language] == "jp"))
                savePng (image, "captions-limiter-" + languages[language]);
        }
    }
    EXPECT_GT (checked, 7 * 8) << "the walk found the captions";
}
