#pragma once

#include "ui/theme/ThemeColours.h"

/*  The colour-table slots the sign-in dialogs paint with, by role. Each name refers to a slot,
    so reading it at paint time follows the theme. Message thread, like the slots themselves.
*/
namespace SignInColours
{
using Slot = const Theme::ColourSlot&;

inline Slot primaryText = Theme::Colours::textPrimary;
inline Slot primaryAccent = Theme::Colours::accentPrimary;
inline Slot highlight = Theme::Colours::accentViolet;
inline Slot dialogBackground = Theme::Colours::surfaceBlack;
inline Slot fieldTint = Theme::Colours::tintDeepViolet;
inline Slot fieldOutline = Theme::Colours::textPrimaryA70;
inline Slot focusedFieldOutline = Theme::Colours::textPrimaryA95;
inline Slot borderStart = Theme::Colours::accentSecondary;
inline Slot borderMiddle = Theme::Colours::accentViolet;
inline Slot borderEnd = Theme::Colours::primaryPurple;
inline Slot lightGrey = Theme::Colours::textSecondary;
inline Slot green = Theme::Colours::fixedGreen;
inline Slot orange = Theme::Colours::primaryOrange;
inline Slot error = Theme::Colours::fixedRed;
inline Slot nearBlack = Theme::Colours::surfaceDeepIndigo;
inline Slot darkField = Theme::Colours::backgroundDeep;
inline Slot transparent = Theme::Colours::transparent;

/** The three-stop border gradient of the dialogs, from one point to another. */
inline juce::ColourGradient borderGradient (juce::Point<float> from, juce::Point<float> to)
{
    juce::ColourGradient gradient (borderStart.get(), from, borderEnd.get(), to, false);
    gradient.addColour (0.5, borderMiddle.get());
    return gradient;
}

/** The dialog frame: a rounded card inset by one pixel, filled and stroked with the border. */
inline void paintDialogFrame (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    const auto frame = bounds.reduced (1.0f);
    g.setColour (dialogBackground.get());
    g.fillRoundedRectangle (frame, 12.0f);
    g.setGradientFill (borderGradient (frame.getTopLeft(), frame.getBottomRight()));
    g.drawRoundedRectangle (frame, 12.0f, 2.0f);
}
} // namespace SignInColours
