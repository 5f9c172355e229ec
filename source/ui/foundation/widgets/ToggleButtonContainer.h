#pragma once

#include "ui/foundation/ParameterBinding.h"
#include "ui/foundation/widgets/ToggleIconButtonComponent.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A labelled on/off row: a 25 px round toggle beside an upper-case bold label that shrinks
    its font, and when needed breaks into two short lines, to fit the space left over. The owner
    may bind the toggle to a boolean parameter. Message thread only.
*/
class ToggleButtonContainer : public juce::Component,
                              public juce::SettableTooltipClient,
                              public Theme::ThemeRefreshable,
                              private juce::Button::Listener
{
public:
    /** How a text fits a label: one line, or two lines broken between words. */
    struct Fit
    {
        float fontSize = 0.0f; // snapped to 16, 14, 12, 10 or 8
        bool twoLines = false;
        juce::String firstLine, secondLine;
    };

    /** Fits an (upper-case) text into a label of the given size at the font scale. */
    static Fit fitText (const juce::String& text, int labelWidth, int labelHeight, float fontScale);

    /** Splits a text into two lines between words (one word: the whole text, second line empty). */
    static std::pair<juce::String, juce::String> splitIntoTwoLines (const juce::String& text);

    /** The text is shown in upper case. */
    explicit ToggleButtonContainer (const juce::String& text);
    ~ToggleButtonContainer() override;

    void setLabelText (const juce::String& text);
    /** The caption as given (in upper case), before it is fitted into lines. */
    const juce::String& getLabelText() const noexcept { return givenText; }
    /** 3, 4 and 5 put the toggle on the right; 4 justifies the text left, 8 right, others centre. */
    void setPlacement (int newPlacement);
    int getPlacement() const noexcept { return placement; }
    /** The small size of the loudness meter rows: every font scaled by 0.3. */
    void setCompact();
    void setFontScale (float scale);
    float getFontScale() const noexcept { return fontScale; }
    /** The layout width a panel gives the row's label; kept, then the row is laid out again
        and repainted. The label still takes the space beside the toggle. */
    void setLabelWidth (int width);
    int getLabelWidth() const noexcept { return labelLayoutWidth; }

    /** The tooltip of the row, the toggle and the label alike. */
    void setTooltip (const juce::String& tooltip) override;

    /** Binds the toggle to the parameter of that id, replacing any earlier binding; an id the
        tree does not hold binds nothing (and asserts in debug builds). */
    void attachToParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);

    ToggleIconButtonComponent& getToggle() noexcept { return toggle; }
    juce::Label& getLabel() noexcept { return label; }

    void refreshTheme() override;
    void paint (juce::Graphics&) override {}
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    void applyThemeColours();
    void fitLabel();
    bool toggleOnRight() const noexcept { return placement == 3 || placement == 4 || placement == 5; }
    juce::Justification textJustification() const noexcept;

    juce::Label label { "ButtonLabel" };
    ToggleIconButtonComponent toggle;
    std::unique_ptr<ParameterBinding> attachment;
    juce::Colour labelTextColour;
    int placement = 1;
    float fontScale = 1.0f;
    int labelLayoutWidth = 0;

    // Each fit starts from these, never from what an earlier fit displayed.
    juce::String givenText;
    juce::Rectangle<int> labelLayoutBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleButtonContainer)
};
