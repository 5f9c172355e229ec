/*
 * Finds, builds and writes the HTML pages of the user manual and prepares the script call that
 * searches them. Every language code is reduced to a known one before it picks a file, and a
 * missing file leads to English and then to a page built in code. Text that enters markup or
 * script is escaped for that place, by escapeHtml or scriptStringContent. An empty File stands for
 * "no folder" and is passed along until writePageCopy reports it as a failure.
 */
#include "ui/settings/UserManualPages.h"

#include "core/DataFolders.h"
#include "core/ProductConstants.h"
#include "platform/PrivateFile.h"
#include "ui/theme/ThemeColours.h"

namespace UserManual
{
namespace
{
    const juce::String productName ("Korvane Limiter");

    // Literal search: the term is escaped before it becomes a pattern, so no term is "invalid"
    // and none can make the page's search run away.
    const char* const searchScript = R"js((function () {
    function clearHighlights() {
        var marks = document.querySelectorAll("mark");
        for (var i = 0; i < marks.length; ++i) {
            var mark = marks[i], parent = mark.parentNode;
            parent.replaceChild(document.createTextNode(mark.textContent), mark);
            parent.normalize();
        }
    }
    function searchManual(term) {
        clearHighlights();
        if (!term)
            return 0;
        var root = document.querySelector(".docs-content") || document.body;
        if (!root)
            return 0;
        var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT, null);
        var nodes = [];
        while (walker.nextNode()) {
            var tag = walker.currentNode.parentNode ? walker.currentNode.parentNode.nodeName : "";
            if (tag !== "SCRIPT" && tag !== "STYLE" && tag !== "NOSCRIPT")
                nodes.push(walker.currentNode);
        }
        var pattern = new RegExp(String(term).replace(/[.*+?^${}()|[\]\\]/g, "\\$&"), "gi");
        var count = 0;
        nodes.forEach(function (node) {
            var text = node.nodeValue, last = 0, match;
            pattern.lastIndex = 0;
            if (!pattern.test(text))
                return;
            pattern.lastIndex = 0;
            var span = document.createElement("span");
            while ((match = pattern.exec(text)) !== null) {
                span.appendChild(document.createTextNode(text.slice(last, match.index)));
                var mark = document.createElement("mark");
                mark.textContent = match[0];
                span.appendChild(mark);
                last = match.index + match[0].length;
            }
            span.appendChild(document.createTextNode(text.slice(last)));
            node.parentNode.replaceChild(span, node);
            ++count;
        });
        if (count > 0) {
            var first = document.querySelector("mark");
            if (first)
                first.scrollIntoView({ behavior: "smooth", block: "center" });
        }
        return count;
    }
    window.clearHighlights = clearHighlights;
    window.searchManual = searchManual;
    window.juceSearchManual = searchManual;
})();)js";

    // Darkens each colour channel and leaves alpha alone. The cast cuts the fraction off, so a
    // channel of 200 becomes 173.
    juce::String hoverOf (juce::Colour accent)
    {
        constexpr double factor = 0.86956525;
        auto scale = [] (juce::uint8 v)
        { return (juce::uint8) (int) (v * factor); };
        return colourToHex (juce::Colour (scale (accent.getRed()), scale (accent.getGreen()), scale (accent.getBlue()), accent.getAlpha()));
    }
} // namespace

const juce::StringArray& languageCodes()
{
    // The order is also the order of the dialog's language box. The array is built on the first
    // call and lives until the program ends, so the returned reference stays usable.
    static const juce::StringArray codes { "en", "de", "es", "fr", "jp", "pt", "ru" };
    return codes;
}

juce::String checkedCode (const juce::String& code)
{
    // The comparison minds case: "de" is kept, while "DE" gives "en".
    return languageCodes().contains (code) ? code : juce::String ("en");
}

juce::File manualFolder()
{
    const auto product = getProductDataFolder();
    // An unknown data folder is passed on as an empty File, not turned into a path below nothing.
    return product == juce::File() ? juce::File() : product.getChildFile ("data").getChildFile ("manual");
}

juce::String fileNameForLanguage (const juce::String& code)
{
    // The code goes in as it is, so callers pass it through checkedCode first.
    return "KorvaneLimiter_UserManual_" + code + "_Embed.html";
}

juce::File manualFileForLanguage (const juce::String& code)
{
    const auto folder = manualFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile (fileNameForLanguage (checkedCode (code)));
}

juce::String colourToHex (juce::Colour c)
{
    auto hex = [] (juce::uint8 v)
    { return juce::String::toHexString ((int) v).paddedLeft ('0', 2).toUpperCase(); };
    // Two digits per channel are needed for CSS: red 255, green 0, blue 10 gives "#FF000A". A
    // colour that is not opaque gets its alpha as a fourth pair, so alpha 128 adds "80".
    auto text = "#" + hex (c.getRed()) + hex (c.getGreen()) + hex (c.getBlue());
    return c.getAlpha() == 255 ? text : text + hex (c.getAlpha());
}

juce::String escapeHtml (const juce::String& text)
{
    // The ampersand must be replaced first; otherwise the "&" of a fresh "&lt;" would be escaped
    // again into "&amp;lt;".
    return text.replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;").replace ("\"", "&quot;").replace ("'", "&#39;");
}

juce::String fallbackPage (const juce::String& code)
{
    const auto background = colourToHex (Theme::Colours::background);
    const auto panel = colourToHex (Theme::Colours::backgroundRaised);
    const auto textColour = colourToHex (Theme::Colours::textPrimary);
    const auto muted = colourToHex (Theme::Colours::textSecondary);
    const juce::Colour accentColour = Theme::Colours::fixedBlue;
    const auto accent = colourToHex (accentColour);
    const auto hover = hoverOf (accentColour);
    // The page names the file of the language asked for, even though loadManualHtml has also
    // looked for the English one.
    const auto file = manualFolder().getChildFile (fileNameForLanguage (checkedCode (code)));
    // The path comes from the environment (the data folder): never raw into the markup.
    const auto path = escapeHtml (file.getFullPathName());
    const auto url = escapeHtml (manualOnlineAddress);

    juce::String page;
    page << "<!DOCTYPE html>\n<html>\n<head>\n    <title>" << productName << " User Manual</title>\n    <style>\n"
         << "        body { font-family: -apple-system, sans-serif; padding: 40px; max-width: 800px; margin: 0 auto;\n"
         << "               background: " << background
         << "; color: " << textColour << "; }\n        .notice { background: " << panel << "; border: 2px solid " << accent
         << "; padding: 20px; border-radius: 8px; }\n        h1 { color: " << textColour
         << "; }\n        p { line-height: 1.6; }\n        a.btn { display: inline-block; background: " << accent << "; color: " << textColour
         << "; padding: 12px 24px;\n                border-radius: 6px; text-decoration: none; font-weight: 600; margin-top: 10px; }\n"
         << "        a.btn:hover { background: " << hover
         << "; }\n    </style>\n</head>\n<body>\n    <h1>" << productName << " User Manual</h1>\n    <div class=\"notice\">\n"
         << "        <h2>Manual Not Installed</h2>\n"
         << "        <p>The local user manual was not found. This can happen if the application was not installed using the official installer.</p>\n"
         << "        <p>You can view the manual online:</p>\n        <a class=\"btn\" href=\"" << url
         << "\" target=\"_blank\">Open Manual Online</a>\n        <p style=\"margin-top: 20px; color: " << muted
         << ";\">Expected path: <code>" << path << "</code></p>\n    </div>\n</body>\n</html>";
    return page;
}

juce::String loadManualHtml (const juce::String& requested)
{
    const auto code = checkedCode (requested);
    // Existence decides, not content: a file that is there but empty gives an empty page and no
    // fallback, which openInExternalBrowser checks for.
    if (const auto file = manualFileForLanguage (code); file.existsAsFile())
        return file.loadFileAsString();
    // The code is compared first so that a missing English file is not looked up twice.
    if (const auto english = manualFileForLanguage ("en"); code != "en" && english.existsAsFile())
        return english.loadFileAsString();
    return fallbackPage (code);
}

juce::String withSearchScript (const juce::String& page)
{
    // The script goes in just before the head closes, where it defines its functions without
    // touching the body. The match minds case, and a page without "</head>" comes back unchanged
    // and has no search function. The fallback page has that tag, so it can be searched too.
    return page.replace ("</head>", "\n<script>\n" + juce::String (searchScript) + "\n</script>\n</head>");
}

juce::String scriptStringContent (const juce::String& term)
{
    // Each character is handled once, so the backslashes written here are not escaped again. The
    // result is the inside of a string literal; the surrounding quotes come from searchCall.
    juce::String out;
    for (auto p = term.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        switch (c)
        {
            case '\\': out << "\\\\"; break;
            case '"': out << "\\\""; break;
            case '\'': out << "\\'"; break;
            case '\n': out << "\\n"; break;
            case '\r': out << "\\r"; break;
            // These two are the Unicode line and paragraph separators, which older JavaScript
            // engines treat as line ends that break a string literal.
            case 0x2028: out << "\\u2028"; break;
            case 0x2029: out << "\\u2029"; break;
            // "</script>" could not end anything here, but keep the text free of "<" anyway.
            case '<': out << "\\u003C"; break;
            default:
                if (c < 0x20)
                    out << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
                else
                    out << juce::String::charToString (c);
        }
    }
    return out;
}

juce::String searchCall (const juce::String& term)
{
    // A term of a"b becomes juceSearchManual("a\"b"); and so stays one string argument.
    return "juceSearchManual(\"" + scriptStringContent (term) + "\");";
}

bool writePageCopy (const juce::File& target, const juce::String& page)
{
    // Line ends are first brought to "\n" and then to "\r\n". Going straight to "\r\n" would turn
    // an existing "\r\n" into "\r\r\n".
    const auto text = page.replace ("\r\n", "\n").replace ("\n", "\r\n");
    // The byte count leaves out the terminating null, so the file holds the text alone.
    const juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    // The empty target is tested first, so no write is tried when the dialog has no folder; the
    // caller sees false as for any failed write.
    return target != juce::File() && replaceFileWithPrivateContent (target, bytes);
}

juce::String loadErrorPage (const juce::String& code)
{
    // The whole page sits in a data address, so it can be shown even when no file can be written.
    // The code is reduced to a known one and escaped before it enters the markup.
    return "data:text/html;charset=utf-8,<html><body><h1>Manual Load Error</h1><p>Could not load manual content for language: "
           + escapeHtml (checkedCode (code)) + "</p></body></html>";
}
} // namespace UserManual
