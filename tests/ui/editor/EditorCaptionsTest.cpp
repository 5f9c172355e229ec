/*
 * Walks the visible component tree of the real editor in each language and on each main route, and
 * checks how the captions are broken and sized. checkTree picks the rule by component type: knobs
 * and switches go to checkLabel, buttons are measured in place, and the remaining caption labels
 * go to checkPlainLabel, which lays the text out again to see what is really drawn. The rules
 * share one idea: a text that fits at the floor size must be shown whole, and lines may break only
 * between words. A count of checked captions guards against a walk that finds nothing.
 */
#include "ui/editor/EditorTestSupport.h"
#include "ui/foundation/LanguageSelection.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/CaptionLines.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/RotaryKnobContainer.h"
#include "ui/foundation/widgets/ToggleButtonContainer.h"
#include "ui/foundation/widgets/UpperCaseText.h"

#include <limits>

using namespace EditorTest;

namespace
{
class EditorCaptions : public EditorFixture
{
protected:
    void TearDown() override
    {
        // The locale manager is a shared instance, so the last language tested would otherwise
        // carry over into later tests.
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

    // Treats a line break like a space and drops empty pieces, so two texts compare equal when
    // they have the same words, however they are broken or spaced.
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
        // A break inside a word shows up as an extra word: "KANALKOPP\nLUNG" gives two words where
        // the caption has one, and the joined texts differ.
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

    /** The lines a plain label draws, laid out as the framework's label drawing lays them out,
        and whether the last one ends in an ellipsis it added. */
    static std::pair<juce::StringArray, bool> drawnLines (juce::Label& label)
    {
        auto& lf = label.getLookAndFeel();
        const auto font = lf.getLabelFont (label);
        const auto area = lf.getLabelBorderSize (label).subtractedFrom (label.getLocalBounds()).toFloat();
        juce::GlyphArrangement glyphs;
        // The arguments have to match those of the label drawing, or the result would describe a
        // different layout. The line limit is the number of whole font heights that fit, at least
        // one: 24 px of height with a 10 px font gives two lines.
        glyphs.addFittedText (font, label.getText(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
            label.getJustificationType(), juce::jmax (1, (int) (area.getHeight() / font.getHeight())), label.getMinimumHorizontalScale());

        juce::StringArray lines;
        auto baseline = std::numeric_limits<float>::lowest();
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        {
            const auto& glyph = glyphs.getGlyph (i);
            // Glyphs carry no line number, so a baseline that moves by more than half a pixel
            // marks a new line.
            if (lines.isEmpty() || std::abs (glyph.getBaselineY() - baseline) > 0.5f)
            {
                lines.add ({});
                baseline = glyph.getBaselineY();
            }
            lines.getReference (lines.size() - 1) += juce::String::charToString (glyph.getCharacter());
        }
        // White space is removed on both sides because the layout may drop it at a line break.
        // Requiring a difference as well as the dots keeps a text that itself ends in "..." from
        // being taken as cut.
        const auto drawn = lines.joinIntoString ("").removeCharacters (" \n\t");
        const auto given = label.getText().removeCharacters (" \n\t");
        return { lines, drawn != given && drawn.endsWith ("...") };
    }

    /** A plain caption label: drawn whole words per line, and no "…" where it fits at the floor
        (on one line, or on two between words where the label has room for two). */
    void checkPlainLabel (juce::Label& label, const juce::String& where)
    {
        const auto text = label.getText();
        const auto [lines, cut] = drawnLines (label);
        const auto textWords = words (text);
        // Position in the label's own word list. The drawn words must match it one by one and in
        // order, so half a word fails at once.
        int next = 0;
        for (const auto& line : lines)
        {
            const auto lineWords = words (line);
            for (const auto& word : lineWords)
            {
                // The shortened last word cannot match the original and is not compared; whether
                // it had to be shortened is judged below.
                if (cut && &line == &lines.getReference (lines.size() - 1) && word.endsWith ("..."))
                    break;
                EXPECT_TRUE (next < textWords.size() && word == textWords[next])
                    << where << " label \"" << text << "\" is broken inside a word: \"" << lines.joinIntoString ("/") << "\"";
                ++next;
            }
        }

        if (cut)
        {
            const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
            const auto width = (float) area.getWidth();
            const auto [first, second] = splitCaptionIntoTwoLines (text);
            const auto fitsOne = boldCaptionWidth (text, captionFloor) <= width;
            // Two lines need a second half to exist, 2 * 8 = 16 px of height, and both halves
            // within the width. A cut is accepted only if neither this nor the single line works
            // at the floor size.
            const auto fitsTwo = second.isNotEmpty() && (float) area.getHeight() >= 2.0f * captionFloor
                                 && boldCaptionWidth (first, captionFloor) <= width && boldCaptionWidth (second, captionFloor) <= width;
            EXPECT_FALSE (fitsOne || fitsTwo) << where << " label \"" << text << "\" ends in \"…\" but fits at " << captionFloor
                                              << " in " << area.toString();
        }
        ++checked;
    }

    // "MIX" passes, while "-12.0" has no letter and fails. Text with lower case letters differs
    // from its upper case form and is left out. Characters from 0x3000 up are accepted without
    // asking isLetter.
    static bool isCaption (const juce::String& text)
    {
        // Upper case with a letter in it (kana and kanji have no case): not a readout or a sentence.
        if (text.trim().isEmpty() || text != toDisplayUpperCase (text))
            return false;
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            if (juce::CharacterFunctions::isLetter (*p) || *p >= 0x3000)
                return true;
        return false;
    }

    // Applies to plain labels. Knobs and switches pass their own 8.0f in checkTree, and buttons
    // use the constant of their class, so a change here does not reach them.
    static constexpr float captionFloor = 8.0f;

    void checkEverything (juce::Component& root, const juce::String& where)
    {
        for (auto* child : root.getChildren())
            checkTree (*child, root, where);
    }

    void checkTree (juce::Component& c, juce::Component& root, const juce::String& where)
    {
        // Returning here skips the whole subtree, so the children of a hidden or zero-width
        // component are not checked either.
        if (! shownIn (c, root) || c.getWidth() <= 0)
            return;

        if (auto* knob = dynamic_cast<RotaryKnobContainer*> (&c); knob != nullptr && knob->getLabelText().isNotEmpty())
            checkLabel (knob->getLabelText(), knob->getCaptionLabel(), 8.0f, where + " knob " + knob->getLabelText());
        else if (auto* row = dynamic_cast<ToggleButtonContainer*> (&c); row != nullptr && row->getLabelText().isNotEmpty())
            checkLabel (row->getLabelText(), row->getLabel(), 8.0f, where + " switch " + row->getLabelText());
        else if (auto* button = dynamic_cast<HorizontalButton*> (&c); button != nullptr && button->getButtonText().isNotEmpty())
        {
            const auto text = button->getButtonText();
            // 8 px of the button's width are kept free of text.
            const auto available = (float) button->getWidth() - 8.0f;
            if (boldCaptionWidth (text, HorizontalButton::captionFloorHeight) <= available)
                EXPECT_LE (boldCaptionWidth (text, button->getShownFontHeight()), available + 0.5f) << where << " button " << text;
            ++checked;
        }
        else if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && ! label->isEditable() && isCaption (label->getText())
                                                                && c.findParentComponentOfClass<juce::ComboBox>() == nullptr
                                                                && c.findParentComponentOfClass<RotaryKnobContainer>() == nullptr
                                                                && c.findParentComponentOfClass<ToggleButtonContainer>() == nullptr)
            checkPlainLabel (*label, where);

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
    // Whether a caption fits depends on the editor's size, so the size is fixed for all languages
    // and routes.
    master.setSize (960, 780);
    auto& e = full();
    const auto languages = LocaleManager::getAvailableLanguageCodes();
    ASSERT_EQ (languages.size(), 7);

    for (int language = 0; language < languages.size(); ++language)
    {
        // The stored language choice and the loaded texts are set separately, and both must come
        // from the same index.
        setCurrentLanguageIndex (parameters(), language);
        LocaleManager::getInstance().loadEmbeddedLanguage (languages[language]);
        pump (20);

        // The walk ends at essentials, so that route has to stay last in the enum for the loop to
        // reach them all.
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
    // More than 56 captions, or over eight per language on average. Without this, a walk that
    // matched no component would pass.
    EXPECT_GT (checked, 7 * 8) << "the walk found the captions";
}
