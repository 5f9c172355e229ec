#include "WidgetTestSupport.h"
#include "support/AllocationCounter.h"

#include "ui/theme/ThemeApplication.h"
#include "ui/theme/ThemeColours.h"

#include "ui/foundation/widgets/LabelComponent.h"

using namespace WidgetTest;

namespace
{
class LabelComponentTest : public WidgetFixture
{
};

/** Counts its paints; the window paints it whenever it asked for a repaint. */
struct CountingLabel : LabelComponent
{
    using LabelComponent::LabelComponent;
    void paint (juce::Graphics& g) override
    {
        ++paints;
        LabelComponent::paint (g);
    }
    int paints = 0;
};

struct PaintCounter : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (juce::Colours::black);
    }
    int paints = 0;
};

/** The theme walk over one registered tree, as the editor's theme change runs it. */
void applyBrightThemeTo (juce::Component& root)
{
    auto& manager = Theme::ThemeManager::getInstance();
    manager.registerComponent (&root);
    Theme::applyThemeSeeds ({}, Theme::makeFactoryThemeSeeds (brightFactoryTheme), nullptr);
    manager.unregisterComponent (&root);
}
} // namespace

TEST_F (LabelComponentTest, DefaultsAndChildLabel)
{
    LabelComponent label;
    label.setSize (120, 20);

    EXPECT_EQ (label.getText(), "Label");
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 12.0f);
    EXPECT_TRUE (label.getFont().isBold());
    EXPECT_TRUE (label.getFont().isUnderlined());
    EXPECT_EQ (label.getLabel().getFont(), label.getFont());
    EXPECT_EQ (label.getLabel().getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (label.getLabel().findColour (juce::Label::textColourId), Theme::Colours::textPrimary.get());
    EXPECT_EQ (label.getTextColourSource(), LabelComponent::textSource);
    EXPECT_EQ (label.getLabel().getBounds(), label.getLocalBounds());
    EXPECT_TRUE (label.getLabel().isVisible());

    LabelComponent named ("HARD SAFETY");
    EXPECT_EQ (named.getText(), "HARD SAFETY");

    label.setTooltip ("Momentary loudness measured over 400ms window");
    EXPECT_EQ (label.getLabel().getTooltip(), "Momentary loudness measured over 400ms window");

    // Underline is the component's: fonts given later follow it, before and after it is removed.
    label.setFont (juce::Font (16.0f));
    EXPECT_TRUE (label.getLabel().getFont().isUnderlined());
    label.removeUnderline();
    EXPECT_FALSE (label.getLabel().getFont().isUnderlined());
    label.setFont (juce::Font (14.0f, juce::Font::bold | juce::Font::underlined));
    EXPECT_FALSE (label.getLabel().getFont().isUnderlined());
    EXPECT_FLOAT_EQ (label.getLabel().getFont().getHeight(), 14.0f);
}

TEST_F (LabelComponentTest, BoldRunsBetweenAsteriskPairs)
{
    using Runs = std::vector<std::pair<juce::String, bool>>;
    const std::pair<const char*, Runs> cases[] = {
        { "A **B** C", { { "A ", false }, { "B", true }, { " C", false } } },
        { "a*b", { { "a*b", false } } }, // a lone asterisk is text
        { "***x**", { { "*x", true } } }, // the first two toggle, the third stays
        { "plain **bold to the end", { { "plain ", false }, { "bold to the end", true } } },
        { "****", {} },
        { "", {} },
        { "Ü **ß**", { { "Ü ", false }, { "ß", true } } },
    };

    for (const auto& [text, expected] : cases)
    {
        Runs actual;
        for (const auto& run : LabelComponent::splitBoldRuns (text))
            actual.emplace_back (run.text, run.bold);
        EXPECT_EQ (actual, expected) << text;
    }
}

// Guards against the runs being built a character at a time: a long text (a server's error page
// shown as a message) took time and memory growing with the square of its length.
TEST_F (LabelComponentTest, LongTextsAreSplitInWholeRuns)
{
    const auto plain = juce::String::repeatedString ("x", 20000);
    const auto mixed = juce::String::repeatedString ("x", 10000) + "**" + juce::String::repeatedString ("y", 10000);

    std::vector<LabelComponent::TextRun> plainRuns, mixedRuns;
    std::size_t allocations = 0;
    {
        const ScopedAllocationCounter counter;
        plainRuns = LabelComponent::splitBoldRuns (plain);
        mixedRuns = LabelComponent::splitBoldRuns (mixed);
        allocations = counter.count();
    }

    ASSERT_EQ (plainRuns.size(), 1u);
    EXPECT_EQ (plainRuns[0].text, plain);
    ASSERT_EQ (mixedRuns.size(), 2u);
    EXPECT_EQ (mixedRuns[0].text.length(), 10000);
    EXPECT_FALSE (mixedRuns[0].bold);
    EXPECT_EQ (mixedRuns[1].text, juce::String::repeatedString ("y", 10000));
    EXPECT_TRUE (mixedRuns[1].bold);

    SKIP_UNLESS_COUNTERS_AVAILABLE();
    EXPECT_LT (allocations, 20u) << "a few per run, not one or more per character";
}

TEST_F (LabelComponentTest, PreferredHeightFollowsWidthAndBoldRuns)
{
    LabelComponent label ("Sign in to sync your presets across every machine you use");
    label.setFont (juce::Font (12.0f));
    label.removeUnderline();

    const auto oneLine = label.getPreferredHeight (2000);
    EXPECT_GE (oneLine, 12);
    EXPECT_LE (oneLine, 16);

    // Widths of 0 or less lay the text out one pixel wide: one word a line.
    const auto narrowest = label.getPreferredHeight (1);
    EXPECT_EQ (label.getPreferredHeight (0), narrowest);
    EXPECT_EQ (label.getPreferredHeight (-5), narrowest);
    EXPECT_GT (narrowest, 8 * oneLine);

    // At 300 px the text wraps; every further line adds its height plus 0.45 of the font's.
    const auto wrapped = label.getPreferredHeight (300);
    EXPECT_GT (wrapped, oneLine);
    const auto lines = juce::roundToInt ((wrapped + 0.45f * 12.0f) / (oneLine + 0.45f * 12.0f));
    EXPECT_GE (lines, 2);
    EXPECT_NEAR (wrapped, lines * oneLine + (lines - 1) * 0.45f * 12.0f, lines);

    // A bold run is wider: at a width where the plain text just fits one line, it wraps.
    LabelComponent plain ("WORD WORD WORD WORD"), bold ("**WORD WORD WORD WORD**");
    for (auto* l : { &plain, &bold })
    {
        l->setFont (juce::Font (12.0f));
        l->removeUnderline();
    }
    const auto plainWidth = (int) std::ceil (juce::Font (12.0f).getStringWidthFloat ("WORD WORD WORD WORD")) + 1;
    EXPECT_EQ (plain.getPreferredHeight (plainWidth), oneLine);
    EXPECT_GT (bold.getPreferredHeight (plainWidth), oneLine);

    // The cached layout follows text changes.
    label.setText ("Short");
    EXPECT_EQ (label.getPreferredHeight (300), oneLine);
}

TEST_F (LabelComponentTest, TextColourSourceAndAlphaSurviveARefresh)
{
    struct Case
    {
        juce::uint32 given;
        LabelComponent::TextColourSource source;
        float alpha;
    };

    const Case cases[] = {
        { 0xFFFFFFFF, LabelComponent::textSource, 1.0f },
        { 0x99FFFFFF, LabelComponent::textSource, 0.6f }, // the text colour comes before dimmed white
        { 0xFFD3D3D3, LabelComponent::lightGreySource, 1.0f },
        { 0xFFE0E0E0, LabelComponent::paleGreySource, 1.0f },
        { 0x80C315FF, LabelComponent::primaryAccentSource, 128.0f / 255.0f },
        { 0xFF123456, LabelComponent::literalSource, 1.0f },
    };

    std::vector<std::unique_ptr<LabelComponent>> labels;
    for (const auto& c : cases)
    {
        auto label = std::make_unique<LabelComponent> ("Caption");
        label->setTextColour (juce::Colour (c.given));
        EXPECT_EQ (label->getTextColourSource(), c.source) << juce::String::toHexString (c.given);
        EXPECT_NEAR (label->getTextColourAlpha(), c.alpha, 1e-6f);
        EXPECT_EQ (label->getLabel().findColour (juce::Label::textColourId), juce::Colour (c.given));
        labels.push_back (std::move (label));
    }

    useBrightTheme();
    const juce::Colour text = Theme::Colours::textPrimary, lightGrey = Theme::Colours::textSecondary;
    const juce::Colour paleGrey = Theme::Colours::textSoft, accent = Theme::Colours::accentPrimary;
    ASSERT_NE (text.getARGB(), 0xFFFFFFFFu);

    const juce::Colour expected[] = { text, text.withAlpha ((juce::uint8) 0x99), lightGrey, paleGrey, accent.withAlpha ((juce::uint8) 0x80),
        juce::Colour (0xFF123456) };

    for (size_t i = 0; i < labels.size(); ++i)
    {
        EXPECT_EQ (labels[i]->getTextColour(), expected[i]) << i;
        labels[i]->refreshTheme();
        EXPECT_EQ (labels[i]->getLabel().findColour (juce::Label::textColourId), expected[i]) << i;
    }
}

TEST_F (LabelComponentTest, TheThemeWalkSwapsTextColoursByRole)
{
    juce::Component root;
    LabelComponent text ("Text"), grey ("Grey"), literal ("L1 MULTIBAND"), dimmed ("Dimmed");
    for (auto* l : { &text, &grey, &literal, &dimmed })
        root.addAndMakeVisible (*l);

    const juce::Colour secondary = Theme::Colours::accentSecondary;
    grey.setTextColour (Theme::Colours::textSecondary);
    literal.setTextColour (secondary);
    dimmed.setTextColour (Theme::Colours::textMuted);
    ASSERT_EQ (literal.getTextColourSource(), LabelComponent::literalSource);

    applyBrightThemeTo (root);
    ASSERT_NE (Theme::Colours::accentSecondary.get(), secondary);

    EXPECT_EQ (text.getLabel().findColour (juce::Label::textColourId), Theme::Colours::textPrimary.get());
    EXPECT_EQ (grey.getLabel().findColour (juce::Label::textColourId), Theme::Colours::textSecondary.get());
    // A literal colour that is another theme role's is swapped for that role's new value.
    EXPECT_EQ (literal.getTextColour(), Theme::Colours::accentSecondary.get());
    EXPECT_EQ (literal.getLabel().findColour (juce::Label::textColourId), Theme::Colours::accentSecondary.get());
    // The dimmed white is matched by value before the refresh, so it stays the dimmed role.
    EXPECT_EQ (dimmed.getLabel().findColour (juce::Label::textColourId), Theme::Colours::textMuted.get());
}

TEST_F (LabelComponentTest, SettingTheSameValueAgainDoesNotRepaint)
{
    CountingLabel label ("Caption");
    PaintCounter marker;
    juce::Component content;
    content.setSize (160, 34);
    content.addAndMakeVisible (label);
    content.addAndMakeVisible (marker);
    label.setBounds (0, 0, 160, 24);
    marker.setBounds (0, 24, 160, 10);
    Window window (content);

    // After the change, the marker beside the label asks for a paint too. The window paints
    // every region waiting in one pass, so once the marker has painted, a repaint the change
    // asked for has been painted as well: no pause for a paint that may never come.
    auto paintsAfter = [&] (const std::function<void()>& change)
    {
        marker.paints = 0;
        marker.repaint();
        EXPECT_TRUE (pumpUntil ([&]
            { return marker.paints > 0; }, 10000));
        label.paints = 0;
        marker.paints = 0;
        change();
        marker.repaint();
        EXPECT_TRUE (pumpUntil ([&]
            { return marker.paints > 0; }, 10000))
            << "the window never painted";
        return label.paints;
    };

    const std::pair<const char*, std::function<void()>> setters[] = {
        { "text", [&]
            { label.setText ("Other caption"); } },
        { "font", [&]
            { label.setFont (juce::Font (15.0f)); } },
        { "justification", [&]
            { label.setJustification (juce::Justification::centredLeft); } },
        { "colour", [&]
            { label.setTextColour (juce::Colour (0xFFD3D3D3)); } },
    };

    for (const auto& [name, set] : setters)
    {
        EXPECT_EQ (paintsAfter (set), 1) << name << ", first time";
        EXPECT_EQ (paintsAfter (set), 0) << name << ", same value again";
    }
}
