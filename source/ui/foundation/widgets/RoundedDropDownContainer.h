#pragma once

#include "ui/theme/ThemeRefreshable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ComboBoxParameterLink;

/** The product's drop-down: a framework combo box filling a rounded card (or pill) that the
    container paints, with its own look for the chevron, the bold upper-case text and the popup
    menu. Its colours are re-applied after theme changes and after the framework's own resets
    of the combo box's label. Message thread only.
*/
class RoundedDropDownContainer : public juce::Component,
                                 public juce::SettableTooltipClient,
                                 public Theme::ThemeRefreshable
{
public:
    enum class Style
    {
        Card,
        Pill
    };

    /** Told about selections made while the container sits in a parent. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void dropDownSelectionChanged (RoundedDropDownContainer* container, int selectedIndex) = 0;
    };

    /** The chevron, the text and the popup menu of one container. */
    class DropDownLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        explicit DropDownLookAndFeel (RoundedDropDownContainer& owner);
        ~DropDownLookAndFeel() override;

        /** Copies the current colour table into the popup and combo colour ids. */
        void applyThemeColours();

        void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
        void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height, const juce::PopupMenu::Options&) override;
        void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted,
            bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon,
            const juce::Colour* textColour) override;
        juce::Font getPopupMenuFont() override;

        void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH,
            juce::ComboBox&) override;
        juce::Font getComboBoxFont (juce::ComboBox&) override;
        void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
        juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
        /** A menu inside the editor lets the editor show outside its rounded corners. */
        void preparePopupMenuWindow (juce::Component& menuWindow) override;
        /** Nothing: the framework would frame a menu inside the editor with a square dark edge
            around the rounded background. */
        void drawResizableFrame (juce::Graphics&, int width, int height, const juce::BorderSize<int>&) override {}

        /** The combo box's text is drawn in upper case; its stored text stays as written, so
            that the selection the framework derives from it stays right. */
        void drawLabel (juce::Graphics&, juce::Label&) override;

    private:
        RoundedDropDownContainer& owner;
    };

    RoundedDropDownContainer();
    ~RoundedDropDownContainer() override;

    /** Replaces the items; empty texts keep their index but add no menu entry. Selects the
        first item (without notification) when any text was given. */
    void setItems (const juce::StringArray& items);
    /** Selects without notification; nothing is selected for an index without an item. */
    void setSelectedIndex (int index);
    int getSelectedIndex() const;
    /** The stored text, empty outside the list. */
    juce::String getItemText (int index) const;
    juce::String getSelectedText() const;

    /** The height of the combo box and popup fonts. */
    void setTextScale (float height);
    float getTextHeight() const noexcept { return textHeight; }

    void setPillStyle();
    Style getStyle() const noexcept { return style; }

    /** Keeps the selection and the parameter in step, replacing any earlier binding. A null
        parameter binds nothing (and asserts in debug builds). */
    void attachToParameter (juce::RangedAudioParameter* parameter, juce::UndoManager* undoManager = nullptr);
    bool isAttached() const noexcept { return attachment != nullptr; }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Passed on to the combo box. */
    void setTooltip (const juce::String& newTooltip) override;

    juce::ComboBox& getComboBox() noexcept { return comboBox; }
    juce::Label& getCaptionLabel() noexcept { return captionLabel; }
    DropDownLookAndFeel& getDropDownLookAndFeel() noexcept { return *lookAndFeel; }

    /** Colour ids of the combo box and the caption from the current colour table. */
    void applyComboColourIds();
    /** applyComboColourIds, then the combo box's label and text editors. */
    void applyComboThemeColours();
    /** Applies the colours again once the message loop has run (the framework may reset them). */
    void scheduleAsyncComboThemeSync();

    void refreshTheme() override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void comboBoxChanged();

    std::unique_ptr<DropDownLookAndFeel> lookAndFeel;
    juce::Label captionLabel;
    juce::ComboBox comboBox;
    std::unique_ptr<ComboBoxParameterLink> attachment;
    juce::RangedAudioParameter* attachedParameter = nullptr; // the attachment's, while it exists
    float textHeight = 16.0f;
    Style style = Style::Card;
    juce::ListenerList<Listener> listeners;
    juce::StringArray itemTexts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoundedDropDownContainer)
};
