#pragma once

#include "ui/theme/ThemeRefreshable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Frames a framework table as a rounded card with a gradient border and gives it its own
    look: a translucent dark list, a header with rounded top corners and bold names, pill-shaped
    accent scroll bars and white cell labels. The owner builds the table (columns, rows, model)
    and hands it over. Message thread only.
*/
class StylizedTableContainer : public juce::Component,
                               public Theme::ThemeRefreshable
{
public:
    /** The table's look; its colours are copies of the theme, taken again by refreshTheme. */
    class StylizedTableLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        StylizedTableLookAndFeel();

        /** Takes the theme's colours again and sets the colour ids from them. */
        void refreshThemeColours();

        juce::Colour getBackgroundColour() const noexcept { return background; }
        juce::Colour getBorderStart() const noexcept { return borderStart; }
        juce::Colour getBorderEnd() const noexcept { return borderEnd; }

        /** The header names' colour, read from the theme when painted: white at alpha 0xB8 on a
            dark header fill, opaque near-black on a light one. Message thread. */
        static juce::Colour headerTextColour();

        void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
            int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
        int getMinimumScrollbarThumbSize (juce::ScrollBar&) override { return 32; }
        void drawLabel (juce::Graphics&, juce::Label&) override;
        void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;
        void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName, int columnId, int width,
            int height, bool isMouseOver, bool isMouseDown, int columnFlags) override;

    private:
        void applyColours();

        juce::Colour background, headerOutline, text, borderStart, borderEnd;
        float headerCorner = 15.0f;
        float headerFontHeight = 14.0f;
    };

    /** 400 x 300 until its owner sizes it. */
    StylizedTableContainer();
    ~StylizedTableContainer() override;

    /** Takes the table, deleting any earlier one, and gives it this look. */
    void setTable (std::unique_ptr<juce::TableListBox> table);
    juce::TableListBox* getTable() const noexcept { return table.get(); }
    StylizedTableLookAndFeel& getTableLookAndFeel() noexcept { return *lookAndFeel; }

    /** Strokes the border with this gradient (its points in the container's coordinates)
        instead of the look's two colours across the whole container. */
    void setBorderGradient (const juce::ColourGradient& gradient);
    const juce::ColourGradient* getBorderGradient() const noexcept { return borderGradient.get(); }

    float getCornerRadius() const noexcept { return cornerRadius; }
    float getBorderThickness() const noexcept { return borderThickness; }
    /** The rectangle the border is stroked along. */
    juce::Rectangle<float> getBorderRectangle() const noexcept;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void refreshTheme() override;

private:
    std::unique_ptr<StylizedTableLookAndFeel> lookAndFeel;
    std::unique_ptr<juce::TableListBox> table;
    std::unique_ptr<juce::ColourGradient> borderGradient;
    float cornerRadius = 15.0f;
    float borderThickness = 1.4f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StylizedTableContainer)
};
