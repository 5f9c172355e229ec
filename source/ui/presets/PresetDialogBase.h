#pragma once

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/DialogPillButtonLookAndFeel.h"
#include "ui/theme/ThemeRefreshable.h"

#include <functional>

/** What the preset browser's in-window dialogs share: the dark surface with its gradient border
    and glow, pill buttons, showing on a parent, and the closing rule (remove from the parent,
    then post the one answer; a dialog never deletes itself). Message thread only. */
class PresetDialogBase : public juce::Component,
                         public Theme::ThemeRefreshable
{
public:
    ~PresetDialogBase() override;

    /** Adds the dialog to the parent, in front, centred and at most the parent less 16 px a side. */
    static void showOn (juce::Component& parent, PresetDialogBase& dialog);

    /** Removes the dialog from its parent and posts the callback, which owns what it carries. */
    void closeWith (std::function<void()> callback);

    /** Title and body as the re-save, delete and notice dialogs draw them. */
    void paint (juce::Graphics&) override;
    void refreshTheme() override;

    virtual juce::String getTitleText() const = 0;
    virtual juce::String getMessageText() const = 0;

protected:
    PresetDialogBase() = default;

    /** Fills, borders and lights the surface; glowHeight is the fraction of the height lit. */
    void paintSurface (juce::Graphics&, float glowHeight) const;
    /** Adds a pill button with this dialog's own look, or the given shared one. */
    void addPillButton (juce::TextButton& button, const juce::String& text, std::function<void()> onClick,
        DialogPillButtonLookAndFeel* sharedLook = nullptr);
    static juce::Colour textColour (float alpha);

    DialogPillButtonLookAndFeel pillLookAndFeel;
    DialogPillButtonLookAndFeel* buttonLook = &pillLookAndFeel;
    std::vector<juce::TextButton*> pillButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetDialogBase)
};
