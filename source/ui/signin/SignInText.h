#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Text helpers of the sign-in dialogs. Message thread (fonts). */
namespace SignInText
{
/** The title font of the small sign-in dialogs: 20 points bold. */
juce::Font makeDialogTitleFont();

/** The height a word-wrapped, top-left text needs in that font at that width, rounded up. */
int measureTextHeight (const juce::String& text, const juce::Font& font, int width);

/** The claims of a token in its three-part form (not verified); void when unreadable. */
juce::var decodeTokenPayload (const juce::String& token);

/** The "email" claim of a token; empty when there is none. */
juce::String emailFromToken (const juce::String& token);
} // namespace SignInText
