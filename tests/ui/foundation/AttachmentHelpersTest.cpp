/*
 * Checks the links that tie a juce::Slider or juce::ComboBox to a parameter of the processor's
 * state. Each test builds a real processor, changes the control or the parameter and reads the
 * result on the other side. The returned pointer owns the link, so a test has to hold it for as
 * long as the control should stay bound. Whether onChange is set before or after a link is made
 * decides if the link's first selection is counted.
 */
#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/SliderAndComboAttachments.h"

#include <gtest/gtest.h>

namespace
{
struct WriteCounter : juce::AudioProcessorValueTreeState::Listener
{
    void parameterChanged (const juce::String&, float) override { ++writes; }
    int writes = 0;
};

void addItems (juce::ComboBox& box, int count)
{
    // Ids start at 1 because juce::ComboBox keeps id 0 for "nothing selected"; the tests compare
    // indices, which are one less.
    for (int i = 0; i < count; ++i)
        box.addItem ("Item " + juce::String (i), i + 1);
}
} // namespace

TEST (AttachmentHelpers, AMissingIdGivesAnEmptyHolderAndTheControlWorksOnItsOwn)
{
    YSRALimiterAudioProcessor processor;
    auto& state = processor.getParameters();
    // The whole state as text, so a write to an unrelated parameter would show too.
    const auto before = state.copyState().toXmlString();

    juce::Slider slider;
    slider.setRange (0.0, 10.0);
    slider.setValue (3.0, juce::dontSendNotification);
    auto sliderLink = makeSliderAttachment (state, "no_such_parameter", slider);
    ASSERT_NE (sliderLink, nullptr);
    EXPECT_EQ (slider.getMaximum(), 10.0) << "the slider keeps its own range";
    slider.setValue (7.0, juce::sendNotificationSync);
    EXPECT_EQ (slider.getValue(), 7.0);

    juce::ComboBox box;
    box.addItemList ({ "a", "b", "c" }, 1);
    box.setSelectedItemIndex (1, juce::dontSendNotification);
    auto comboLink = makeComboBoxAttachment (state, "", box);
    ASSERT_NE (comboLink, nullptr);
    box.setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (box.getSelectedItemIndex(), 2);

    EXPECT_EQ (state.copyState().toXmlString(), before) << "no parameter was written";
}

TEST (AttachmentHelpers, AComboBoxMapsTheParametersChoicesOntoItsOwnItems)
{
    // "spectrogram_history" has 14 choices; a box of 18 items shows choice i at round(i / 13 * 17).
    YSRALimiterAudioProcessor processor;
    auto& state = processor.getParameters();
    auto* history = state.getParameter ("spectrogram_history");
    ASSERT_NE (history, nullptr);

    struct Case
    {
        int choice, item;
    };
    for (const auto c : { Case { 0, 0 }, Case { 10, 13 }, Case { 13, 17 } })
    {
        history->setValueNotifyingHost (history->convertTo0to1 ((float) c.choice));
        juce::ComboBox box;
        addItems (box, 18);
        int changes = 0;
        // Set before the link is made, so the selection that the link itself makes is counted.
        // Choice 0 counts as well, since a new box goes from no selection to item 0.
        box.onChange = [&changes]
        { ++changes; };
        auto link = makeComboBoxAttachment (state, "spectrogram_history", box);
        EXPECT_EQ (box.getSelectedItemIndex(), c.item) << c.choice;
        EXPECT_EQ (changes, 1) << "the first selection is announced at once";
    }

    // The user's item 17 of 18 writes the last choice.
    juce::ComboBox box;
    addItems (box, 18);
    auto link = makeComboBoxAttachment (state, "spectrogram_history", box);
    // The mapping runs backwards here: 17 / 17 of the box's range is 13 / 13 of the choices.
    box.setSelectedItemIndex (17, juce::sendNotificationSync);
    EXPECT_EQ ((int) state.getRawParameterValue ("spectrogram_history")->load(), 13);
}

// Guards against a swap of a control's link leaving it unbound for a moment or writing the
// parameter: the new link exists before the old one goes.
TEST (AttachmentHelpers, ReassigningALinkKeepsTheControlBoundAndWritesNothing)
{
    YSRALimiterAudioProcessor processor;
    auto& state = processor.getParameters();
    auto* fade = state.getParameter ("spectrogram_fade");
    fade->setValueNotifyingHost (fade->convertTo0to1 (4.0f));

    juce::ComboBox box;
    addItems (box, 16);
    std::unique_ptr<ParameterBinding> link = makeComboBoxAttachment (state, "spectrogram_fade", box);
    ASSERT_EQ (box.getSelectedItemIndex(), 4);

    WriteCounter counter;
    // Listener and callback are added after the first link, so both counts cover the swap alone.
    state.addParameterListener ("spectrogram_fade", &counter);
    int changes = 0;
    box.onChange = [&changes]
    { ++changes; };
    // The new link is built before the assignment deletes the old one, so for a moment both are
    // bound. The box already shows item 4, which leaves the new link no change to announce.
    link = makeComboBoxAttachment (state, "spectrogram_fade", box);
    EXPECT_EQ (counter.writes, 0);
    EXPECT_EQ (changes, 0);
    EXPECT_EQ (box.getSelectedItemIndex(), 4);

    // Exactly one link is left: a user change is written once, a parameter change is shown.
    box.setSelectedItemIndex (9, juce::sendNotificationSync);
    EXPECT_EQ (counter.writes, 1);
    EXPECT_EQ ((int) state.getRawParameterValue ("spectrogram_fade")->load(), 9);
    fade->setValueNotifyingHost (fade->convertTo0to1 (2.0f));
    EXPECT_EQ (box.getSelectedItemIndex(), 2);
    // The state outlives the counter, so the listener has to be removed before the counter goes
    // out of scope.
    state.removeParameterListener ("spectrogram_fade", &counter);
    link.reset();
}
