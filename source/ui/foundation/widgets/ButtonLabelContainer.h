#pragma once

#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A small labelled toggle: a 30 px pill button with a caption below it whose bold font
    shrinks until the caption fits. The owner reacts to the button itself. Message thread only.
*/
class ButtonLabelContainer : public juce::Component,
                             public juce::SettableTooltipClient,
                             public Theme::ThemeRefreshable,
                             private juce::Button::Listener
{
public:
    explicit ButtonLabelContainer (const juce::String& caption);
    ~ButtonLabelContainer() override;

    void setButtonText (const juce::String& text);
    void setButtonToggleTexts (const juce::String& offText, const juce::String& onText);
    void setButtonFontHeight (float height);
    void setLabelText (const juce::String& text);

    /** The tooltip of the container, the button and the caption alike. */
    void setTooltip (const juce::String& tooltip) override;

    HorizontalButton& getButton() noexcept { return button; }
    juce::Label& getCaption() noexcept { return caption; }

    /** The caption as given, whatever lines it is shown on. */
    const juce::String& getLabelText() const noexcept { return captionText; }

    /** The floor the caption shrinks to before it is cut with "…", as the knob and switch
        captions' floor. */
    static constexpr float captionFloorHeight = 8.0f;

    /** The largest bold height from 14 down in steps of 0.5 at which the caption is at most
        0.95 of the width wide; captionFloorHeight when none is. */
    static float fittedCaptionHeight (const juce::String& caption, int width);

    struct CaptionFit
    {
        float fontHeight;
        juce::String firstLine, secondLine;
    };

    /** How the caption is shown in a row of that width: on one line where it fits at the floor
        or above; else on two lines broken between words, from 11 (or what two lines of
        `twoLineHeight` allow) down to the floor; else on one line at the floor, where the label
        ends it in "…". */
    static CaptionFit fitCaption (const juce::String& caption, int width, float twoLineHeight);

    void refreshTheme() override;
    void paint (juce::Graphics&) override {}
    void resized() override;

private:
    void buttonClicked (juce::Button*) override {}

    juce::String captionText;
    juce::Label caption { "ButtonLabel" };
    HorizontalButton button { "HorizontalButton" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonLabelContainer)
};
