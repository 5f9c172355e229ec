#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  The user manual's pages: where the page of a language is installed, the themed page shown
    when none is, the search script added for the web view, and the copies written for the web
    view and the browser. Message thread (the fallback page reads the colour table).
*/
namespace UserManual
{
/** The seven manual languages, in the order of the manual's language box. */
const juce::StringArray& languageCodes();

/** The code when it is one of the seven, else "en": codes become file names. */
juce::String checkedCode (const juce::String& code);

/** "data/manual" below the product data folder (empty without a data folder). */
juce::File manualFolder();

/** "KorvaneLimiter_UserManual_<code>_Embed.html". */
juce::String fileNameForLanguage (const juce::String& code);
juce::File manualFileForLanguage (const juce::String& code);

/** "#RRGGBB", or "#RRGGBBAA" when the colour is not opaque. */
juce::String colourToHex (juce::Colour colour);

/** Text made safe inside HTML elements and quoted attributes. */
juce::String escapeHtml (const juce::String& text);

/** The page shown when no manual is installed, in the colours of the theme of the moment,
    naming the expected file of `code`. English in every language. */
juce::String fallbackPage (const juce::String& code);

/** The installed page of the code, else the English one, else the fallback page. */
juce::String loadManualHtml (const juce::String& code);

/** Every "</head>" of the page preceded by the search script block; unchanged without one. */
juce::String withSearchScript (const juce::String& page);

/** A term as the content of a double-quoted script string: backslash, quote, line breaks and
    the two script line separators escaped. */
juce::String scriptStringContent (const juce::String& term);

/** The page call of a search: juceSearchManual("<term>"); */
juce::String searchCall (const juce::String& term);

/** Writes a page copy as UTF-8 with CR LF line breaks, readable by the user alone, replacing
    the file in one step. */
bool writePageCopy (const juce::File& target, const juce::String& page);

/** The data address of the page shown when the web-view copy cannot be written. */
juce::String loadErrorPage (const juce::String& code);
} // namespace UserManual
