/*
 * Turns a GraphLayout into a small XML text and back. Writing walks the graphs and dividers and
 * maps enum values to words through the tables below; reading finds the GraphLayout tag with
 * XmlTagScanner, then takes the Graph and Divider tags up to the closing tag or the end of the
 * text. The reader is lenient: an unknown or missing word falls back to a default or drops that
 * one entry, and a missing root tag is what makes it fail. The result is built in a local layout
 * and moved to the caller at the end.
 */
#include "processor/GraphLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// A word's position is its enum value: the writer indexes these tables with the enum, and the
// reader casts the found index back. Reorder or insert here and in the enum together.
const char* const kindWords[] = { "vectorscope", "polar_sample", "polar_level", "spectrum", "spectrogram", "waveform", "metering", "loudness", "mobile" };
const char* const regionWords[] = { "hero", "column", "bands", "stack" };
const char* const macroWords[] = { "hero-column-bands", "hero-over-bands-full-column", "stack" };
const char* const dividerWords[] = { "columnWidth", "bandHeight" };

template <size_t N>
const char* wordOf (const char* const (&words)[N], int value)
{
    return juce::isPositiveAndBelow (value, (int) N) ? words[value] : "";
}

// Gives -1 for an unknown word. Callers either drop the entry on that or clamp it with jmax to 0,
// the first word of the table.
template <size_t N>
int indexOfWord (const char* const (&words)[N], const juce::String& word)
{
    for (size_t i = 0; i < N; ++i)
        if (word == words[i])
            return (int) i;
    return -1;
}

/** One tag of the text: name, closing or not, and its quoted attributes (raw, first wins). */
struct Tag
{
    juce::String name;
    bool closing = false;
    bool selfClosing = false;
    juce::StringPairArray attributes;
    bool has (const char* key) const { return attributes.containsKey (key); }
    juce::String get (const char* key) const { return attributes.getValue (key, {}); }
};

bool isSpace (juce::juce_wchar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

/** Walks the tags of a text: the text between a '<' and the next '>' is one tag. */
class XmlTagScanner
{
public:
    explicit XmlTagScanner (const juce::String& t)
        : text (t) {}

    bool next (Tag& tag)
    {
        for (;;)
        {
            const auto open = text.indexOfChar (position, '<');
            const auto close = open < 0 ? -1 : text.indexOfChar (open + 1, '>');
            if (open < 0 || close < 0)
            {
                // Stepping to the end makes further calls fail as well, so an unclosed '<' ends
                // the scan.
                position = text.length();
                return false;
            }
            position = close + 1;
            const auto inside = text.substring (open + 1, close);
            if (inside.isEmpty() || inside[0] == '?' || inside[0] == '!')
                continue;
            if (parseTag (inside, tag))
                return true;
        }
    }

private:
    static bool parseTag (const juce::String& inside, Tag& tag)
    {
        // The caller reuses one Tag for the whole scan, so the attributes of the previous tag have
        // to go first.
        tag = Tag();
        int i = 0;
        const int n = inside.length();
        if (inside[0] == '/')
        {
            tag.closing = true;
            ++i;
        }
        while (i < n && isSpace (inside[i]))
            ++i;
        const int nameStart = i;
        while (i < n && ! isSpace (inside[i]) && inside[i] != '/')
            ++i;
        tag.name = inside.substring (nameStart, i);
        if (tag.name.isEmpty())
            return false;

        while (i < n)
        {
            while (i < n && isSpace (inside[i]))
                ++i;
            if (i >= n)
                break;
            if (inside[i] == '/')
            {
                tag.selfClosing = true;
                ++i;
                continue;
            }
            const int keyStart = i;
            while (i < n && inside[i] != '=' && ! isSpace (inside[i]))
                ++i;
            const auto key = inside.substring (keyStart, i);
            while (i < n && isSpace (inside[i]))
                ++i;
            // A key without '=' is dropped. The loop still moves on, because such a key took at
            // least one character.
            if (i >= n || inside[i] != '=')
                continue;
            ++i;
            while (i < n && isSpace (inside[i]))
                ++i;
            // An unquoted value is not stored; its text is read as the next key instead.
            if (i < n && (inside[i] == '"' || inside[i] == '\''))
            {
                const auto quote = inside[i++];
                const int valueStart = i;
                while (i < n && inside[i] != quote)
                    ++i;
                if (! tag.attributes.containsKey (key))
                    tag.attributes.set (key, inside.substring (valueStart, i));
                if (i < n)
                    ++i;
            }
        }
        return true;
    }

    juce::String text;
    int position = 0;
};

bool isTrue (const juce::String& value) { return value == "1" || value == "true"; }

/** The leading decimal integer (whitespace and one sign allowed); 0 without digits. */
int leadingInteger (const juce::String& text)
{
    return text.trimStart().getIntValue();
}
} // namespace

juce::String graphLayoutToXml (const GraphLayout& layout)
{
    juce::String text;
    // An estimate that spares regrowth; a longer text still fits, as the string grows.
    text.preallocateBytes (256 + 96 * layout.graphs.size() + 64 * layout.dividers.size());

    text << "<GraphLayout version=\"1\" mode=\"" << (layout.mode == GraphLayout::PanelMode::split ? "split" : "full")
         << "\" pinned=\"" << (layout.pinned ? "1" : "0") << "\" macro=\"" << wordOf (macroWords, (int) layout.macro) << "\">\n";

    for (const auto& g : layout.graphs)
    {
        if (g.kind == GraphKind::mobile)
            continue;
        text << "  <Graph kind=\"" << wordOf (kindWords, (int) g.kind) << "\" region=\"" << wordOf (regionWords, (int) g.region)
             << "\" userPlaced=\"" << (g.userPlaced ? "1" : "0") << "\" locked=\"" << (g.locked ? "1" : "0") << "\"";
        // A locked graph without a positive size is written without lockedPx, and the reader then
        // keeps the entry's default.
        if (g.locked && g.lockedPx > 0)
            text << " lockedPx=\"" << g.lockedPx << "\"";

        char weight[64];
        // Four significant digits, so 1.23456 is stored as 1.235 and a round trip may change the
        // weight slightly.
        std::snprintf (weight, sizeof (weight), "%.4g", (double) g.weight);
        // "%g" follows the C locale's decimal point; files always use ".".
        text << " weight=\"" << juce::String (weight).replaceCharacter (',', '.') << "\"/>\n";
    }

    for (const auto& d : layout.dividers)
        text << "  <Divider macro=\"" << wordOf (macroWords, (int) d.macro) << "\" id=\"" << wordOf (dividerWords, (int) d.id) << "\" px=\"" << d.px << "\"/>\n";

    text << "</GraphLayout>\n";
    return text;
}

// On false the target is untouched. True means that a GraphLayout tag was found, but the layout
// may still hold no graphs.
bool graphLayoutFromXml (const juce::String& text, GraphLayout& target)
{
    XmlTagScanner scanner (text);
    Tag tag;
    bool found = false;
    while (scanner.next (tag))
    {
        if (! tag.closing && tag.name == "GraphLayout")
        {
            found = true;
            break;
        }
    }
    if (! found)
        return false;

    GraphLayout layout;
    layout.mode = tag.get ("mode") == "split" ? GraphLayout::PanelMode::split : GraphLayout::PanelMode::full;
    layout.pinned = isTrue (tag.get ("pinned"));
    // An absent or unknown macro gives -1 and so becomes hero-column-bands.
    layout.macro = (MacroLayoutId) juce::jmax (0, indexOfWord (macroWords, tag.get ("macro")));

    // A self-closed root has no content, so tags after it are not taken as its own.
    if (! tag.selfClosing)
    {
        while (scanner.next (tag))
        {
            if (tag.closing)
            {
                if (tag.name == "GraphLayout")
                    break;
                continue;
            }

            if (tag.name == "Graph")
            {
                const auto kind = tag.has ("kind") ? indexOfWord (kindWords, tag.get ("kind")) : -1;
                if (kind < 0 || kind == (int) GraphKind::mobile)
                    continue;
                // The first Graph of a kind wins, so a layout read here holds a kind at most once.
                // A repeated Divider, by contrast, overwrites the earlier px.
                const auto duplicate = std::any_of (layout.graphs.begin(), layout.graphs.end(), [kind] (const auto& g)
                    { return (int) g.kind == kind; });
                if (duplicate)
                    continue;

                GraphLayoutEntry entry;
                entry.kind = (GraphKind) kind;
                entry.region = (GraphRegion) juce::jmax (0, indexOfWord (regionWords, tag.get ("region")));
                entry.userPlaced = isTrue (tag.get ("userPlaced"));
                entry.locked = isTrue (tag.get ("locked"));
                // A text of "-5" becomes 0. Without the locked flag the size is ignored.
                if (entry.locked && tag.get ("lockedPx").isNotEmpty())
                    entry.lockedPx = juce::jmax (0, leadingInteger (tag.get ("lockedPx")));

                const auto weightText = tag.get ("weight");
                if (weightText.isNotEmpty())
                {
                    // Text without a number reads as 0 and thus becomes 1, as do zero and negative
                    // weights; an absent attribute keeps the entry's default.
                    const auto w = (float) weightText.trimStart().getDoubleValue();
                    // Non-finite weights cannot be shared out by the tile solver.
                    entry.weight = (w > 0.0f && std::isfinite (w)) ? w : 1.0f;
                }
                layout.graphs.push_back (entry);
            }
            else if (tag.name == "Divider")
            {
                const auto macro = indexOfWord (macroWords, tag.get ("macro"));
                const auto id = indexOfWord (dividerWords, tag.get ("id"));
                const auto pxText = tag.get ("px");
                if (macro < 0 || id < 0 || pxText.isEmpty())
                    continue;
                // "120px" reads as 120 and text without digits as 0, which is accepted; a negative
                // size drops the divider.
                const auto px = leadingInteger (pxText);
                if (px < 0)
                    continue;

                auto existing = std::find_if (layout.dividers.begin(), layout.dividers.end(), [&] (const auto& d)
                    { return (int) d.macro == macro && (int) d.id == id; });
                if (existing != layout.dividers.end())
                    existing->px = px;
                else
                    layout.dividers.push_back ({ (MacroLayoutId) macro, (DividerId) id, px });
            }
        }
    }

    target = std::move (layout);
    return true;
}
