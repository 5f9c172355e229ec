/*
 * Wraps a combo box in a painted rounded frame: the box is transparent and fills the component, so
 * the frame behind it shows through. Selections made by code here are silent, while the box's own
 * change callback passes the new index to the listeners. Theme colours are pushed into the box and
 * its inner label at once and, after most changes, again from a queued message. An optional link
 * ties the box to a parameter, whose value then decides the selection when the items are replaced.
 */
#include "ui/foundation/widgets/RoundedDropDownContainer.h"

#include "ui/foundation/ComboBoxParameterLink.h"
#include "ui/foundation/widgets/WidgetColours.h"

RoundedDropDownContainer::RoundedDropDownContainer()
    : lookAndFeel (std::make_unique<DropDownLookAndFeel> (*this))
{
    lookAndFeel->applyThemeColours();
    comboBox.setLookAndFeel (lookAndFeel.get());
    comboBox.setOpaque (false);
    comboBox.setTextWhenNothingSelected ({});
    comboBox.onChange = [this]
    { comboBoxChanged(); };
    addAndMakeVisible (comboBox);
    applyComboThemeColours();
    // Setting the size runs resized(), which lays out and colours the box, so it comes after the
    // box has its look and its parent.
    setSize (200, 30);
}

RoundedDropDownContainer::~RoundedDropDownContainer()
{
    // Listeners and the callback go first so that nothing is reported during teardown. The box
    // must let go of the look before the look is destroyed, and the link, which was given a
    // reference to the box, is released while the box still exists.
    listeners.clear();
    comboBox.onChange = nullptr;
    comboBox.setLookAndFeel (nullptr);
    attachment.reset();
}

void RoundedDropDownContainer::setItems (const juce::StringArray& items)
{
    comboBox.clear (juce::dontSendNotification);
    itemTexts = items;

    // Ids start at 1 because a combo box reserves id 0 for "nothing selected".
    for (int i = 0; i < items.size(); ++i)
        if (items[i].isNotEmpty())
            comboBox.addItem (items[i], i + 1);

    if (! items.isEmpty())
        comboBox.setSelectedItemIndex (0, juce::dontSendNotification);

    // New texts (a language change re-reads them) must not make an attached drop-down show
    // another choice than its parameter holds.
    if (attachedParameter != nullptr)
        comboBox.setSelectedItemIndex (juce::roundToInt (attachedParameter->getValue() * (float) (comboBox.getNumItems() - 1)),
            juce::dontSendNotification);

    applyComboThemeColours();
    scheduleAsyncComboThemeSync();
}

void RoundedDropDownContainer::setSelectedIndex (int index)
{
    comboBox.setSelectedItemIndex (index, juce::dontSendNotification);
    applyComboThemeColours();
    scheduleAsyncComboThemeSync();
}

int RoundedDropDownContainer::getSelectedIndex() const
{
    return comboBox.getSelectedItemIndex();
}

juce::String RoundedDropDownContainer::getItemText (int index) const
{
    // The range check turns the -1 of an empty selection into an empty string, which
    // getSelectedText() relies on.
    return juce::isPositiveAndBelow (index, itemTexts.size()) ? itemTexts[index] : juce::String();
}

juce::String RoundedDropDownContainer::getSelectedText() const
{
    return getItemText (getSelectedIndex());
}

void RoundedDropDownContainer::setTextScale (float height)
{
    textHeight = height;

    if (&comboBox.getLookAndFeel() != lookAndFeel.get())
        comboBox.setLookAndFeel (lookAndFeel.get());

    // The label takes its font when laid out; without this a later change would wait for a resize.
    comboBox.resized();
    comboBox.repaint();
    scheduleAsyncComboThemeSync();
}

void RoundedDropDownContainer::setPillStyle()
{
    style = Style::Pill;
    repaint();
}

void RoundedDropDownContainer::attachToParameter (juce::RangedAudioParameter* parameter, juce::UndoManager* undoManager)
{
    // The old link goes before a new one is made, so two links never drive the box together. A
    // null parameter therefore leaves the drop-down detached, after an assertion in debug builds.
    attachment.reset();
    attachedParameter = nullptr;

    if (parameter == nullptr)
    {
        jassertfalse;
        return;
    }

    attachment = std::make_unique<ComboBoxParameterLink> (*parameter, comboBox, undoManager);
    attachedParameter = parameter;
}

void RoundedDropDownContainer::addListener (Listener* listener)
{
    listeners.add (listener);
}

void RoundedDropDownContainer::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void RoundedDropDownContainer::setTooltip (const juce::String& newTooltip)
{
    juce::SettableTooltipClient::setTooltip (newTooltip);
    // The box covers the whole component and is what the mouse hovers over, so it needs the
    // tooltip too.
    comboBox.setTooltip (newTooltip);
}

void RoundedDropDownContainer::comboBoxChanged()
{
    applyComboThemeColours();
    scheduleAsyncComboThemeSync();

    // Listeners hear of a change only while the drop-down sits in a parent. The index is read once
    // before the calls, so each listener gets the same value even if an earlier one alters the
    // selection.
    if (getParentComponent() != nullptr)
    {
        const auto index = comboBox.getSelectedItemIndex();
        listeners.call ([this, index] (Listener& l)
            { l.dropDownSelectionChanged (this, index); });
    }
}

void RoundedDropDownContainer::applyComboColourIds()
{
    using namespace WidgetColours;
    const juce::Colour none (0x00000000);

    comboBox.setColour (juce::ComboBox::backgroundColourId, none);
    comboBox.setColour (juce::ComboBox::outlineColourId, none);
    comboBox.setColour (juce::ComboBox::buttonColourId, none);
    comboBox.setColour (juce::ComboBox::textColourId, popupText);
    comboBox.setColour (juce::ComboBox::arrowColourId, dropDownChevron);
    captionLabel.setColour (juce::Label::textColourId, dropDownCaption);
}

void RoundedDropDownContainer::applyComboThemeColours()
{
    using namespace WidgetColours;

    // This must come before the walk over the children: a changed colour makes the combo box
    // rebuild its label, and colours set on the old label would be lost.
    applyComboColourIds();

    const juce::Colour textColour = popupText;
    const juce::Colour editorBackground = dropDownEditorBackground;
    const juce::Colour editorOutline = dropDownEditorOutline;

    auto styleEditor = [&] (juce::TextEditor& editor)
    {
        editor.setColour (juce::TextEditor::textColourId, textColour);
        editor.setColour (juce::CaretComponent::caretColourId, textColour);
        editor.setColour (juce::TextEditor::backgroundColourId, editorBackground);
        editor.setColour (juce::TextEditor::outlineColourId, editorOutline);
        editor.setColour (juce::TextEditor::focusedOutlineColourId, editorOutline);
    };

    for (auto* child : comboBox.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            label->setColour (juce::Label::textColourId, textColour);
            label->setColour (juce::Label::textWhenEditingColourId, textColour);
            label->setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
            label->setColour (juce::Label::backgroundWhenEditingColourId, editorBackground);
            label->setColour (juce::Label::outlineWhenEditingColourId, editorOutline);

            // An open editor took its colours from the label when it was created, so it has to be
            // recoloured directly. The pointer is null when no text is being edited.
            if (auto* editor = label->getCurrentTextEditor())
                styleEditor (*editor);
        }
        else if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
        {
            styleEditor (*editor);
        }
    }
}

void RoundedDropDownContainer::scheduleAsyncComboThemeSync()
{
    // Runs on a later pass of the message loop, after the box has finished its own updates. The
    // safe pointer turns the call into a no-op if the drop-down has been deleted by then. Calls
    // are not merged: each one queues its own message.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<RoundedDropDownContainer> (this)]
        {
            if (auto* container = safe.getComponent())
            {
                container->applyComboThemeColours();
                container->comboBox.repaint();
                container->repaint();
            } });
}

void RoundedDropDownContainer::refreshTheme()
{
    // The look takes the new theme first, because the repaints requested below draw with it.
    lookAndFeel->applyThemeColours();
    applyComboColourIds();
    applyComboThemeColours();
    scheduleAsyncComboThemeSync();
    captionLabel.repaint();
    comboBox.repaint();
    repaint();
}

void RoundedDropDownContainer::resized()
{
    comboBox.setBounds (getLocalBounds());
    applyComboThemeColours();
}

void RoundedDropDownContainer::paint (juce::Graphics& g)
{
    using namespace WidgetColours;

    // Recolouring from inside a paint does not loop: setting a colour to the value it already has
    // triggers no change callback, and this path queues no further sync.
    applyComboThemeColours();

    const auto w = (float) getWidth(), h = (float) getHeight();

    if (style == Style::Pill)
    {
        // The inset is half the 1.5 px outline, which keeps the line inside the bounds. A radius
        // of half the height makes the ends semicircles: at 200 x 30 the shape is 28.5 high with a
        // radius of 14.25.
        const juce::Rectangle<float> r (0.75f, 0.75f, juce::jmax (w - 1.5f, 0.0f), juce::jmax (h - 1.5f, 0.0f));
        g.setColour (dropDownOverlay);
        g.fillRoundedRectangle (r, r.getHeight() * 0.5f);
        g.setColour (dropDownInnerStroke);
        g.drawRoundedRectangle (r, r.getHeight() * 0.5f, 1.5f);
        return;
    }

    const juce::Rectangle<float> r (0.7f, 0.7f, juce::jmax (w - 1.4f, 0.0f), juce::jmax (h - 1.4f, 0.0f));
    const juce::Point<float> from (0.7f, 0.7f), to (w - 0.7f, h - 0.7f);

    g.setGradientFill (makeLinearGradient (cardFillStart, from, cardFillEnd, to));
    g.fillRoundedRectangle (r, 15.0f);
    g.setColour (dropDownOverlay);
    g.fillRoundedRectangle (r, 15.0f);
    g.setGradientFill (makeGlassBorderGradient (from, to));
    g.drawRoundedRectangle (r, 15.0f, 1.4f);
    g.setColour (dropDownInnerStroke);
    // Sits 1 px inside the glass border, so its radius drops from 15 to 14 to keep the corners
    // concentric. The clamps stop a tiny component from giving a negative size.
    g.drawRoundedRectangle ({ 1.7f, 1.7f, juce::jmax (w - 3.4f, 0.0f), juce::jmax (h - 3.4f, 0.0f) }, 14.0f, 1.0f);
}
