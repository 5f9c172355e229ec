/*
 * Turns a graph layout into a small XML text and back, and edits its lists of graphs and dividers.
 * Reading runs one scanner forward over the text: it first looks for the GraphLayout tag, then
 * takes Graph and Divider tags until the closing tag or the end. Tags are views into the caller's
 * text, which must stay alive for the call. Bad values fall back to a default or drop their entry;
 * only a text without a GraphLayout tag is refused, and the target is then left as it was.
 */
#include "ui/graphs/layout/GraphLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

namespace
{
// A word's place in its table is the enum value it stands for, in both directions. The order here
// has to follow the enums, and a changed word makes the texts already saved read differently.
const char* const kindWords[] = { "vectorscope", "polar_sample", "polar_level", "spectrum", "spectrogram", "waveform", "metering", "loudness", "mobile" };
const char* const regionWords[] = { "hero", "column", "bands", "stack" };
const char* const macroWords[] = { "hero-column-bands", "hero-over-bands-full-column", "stack" };
const char* const dividerWords[] = { "columnWidth", "bandHeight" };

template <size_t N>
const char* wordOf (const char* const (&words)[N], int value)
{
    // A value outside the table is written as an empty word, which the reader then treats as
    // unknown.
    return juce::isPositiveAndBelow (value, (int) N) ? words[value] : "";
}

template <size_t N>
int indexOfWord (const char* const (&words)[N], std::string_view word)
{
    for (size_t i = 0; i < N; ++i)
        if (word == words[i])
            return (int) i;
    // Callers choose what unknown means: they drop the entry, or raise -1 to 0 and get the table's
    // first word.
    return -1;
}

/** The attribute names the form reads; any other attribute is passed over unkept, so a tag
    of a million attributes costs no memory. */
enum class Attr
{
    kind,
    region,
    userPlaced,
    locked,
    lockedPx,
    weight,
    mode,
    pinned,
    macro,
    id,
    px,
    // Gives the number of names above and sizes the arrays in Tag, so it stays last.
    count
};
constexpr size_t numAttributeNames = (size_t) Attr::count;

/** The known attribute a name is, by its length and first letter first; names compare exactly. */
int attributeIndex (std::string_view key) noexcept
{
    auto is = [key] (std::string_view name, Attr a) { return key == name ? (int) a : -1; };
    // The length is settled first, so an empty name goes to the default and key[0] is not read
    // from it.
    switch (key.size())
    {
        // The first letter only picks the candidate; the full comparison still follows, so "py" is
        // tried against "px" and gives -1.
        case 2: return key[0] == 'i' ? is ("id", Attr::id) : is ("px", Attr::px);
        case 4: return key[0] == 'k' ? is ("kind", Attr::kind) : is ("mode", Attr::mode);
        case 5: return is ("macro", Attr::macro);
        case 6:
            switch (key[0])
            {
                case 'r': return is ("region", Attr::region);
                case 'l': return is ("locked", Attr::locked);
                case 'w': return is ("weight", Attr::weight);
                case 'p': return is ("pinned", Attr::pinned);
                default: return -1;
            }
        case 8: return is ("lockedPx", Attr::lockedPx);
        case 10: return is ("userPlaced", Attr::userPlaced);
        default: return -1;
    }
}

/** One tag of the text: name, closing or not, and the first value of each known attribute as
    raw views into the text. */
struct Tag
{
    std::string_view name;
    bool closing = false;
    bool selfClosing = false;
    std::string_view values[numAttributeNames];
    bool present[numAttributeNames] = {};

    void clear()
    {
        name = {};
        closing = selfClosing = false;
        // Only the flags are cleared. Old views stay in values, which is why get looks at present
        // first.
        std::fill (std::begin (present), std::end (present), false);
    }

    void add (std::string_view key, std::string_view value)
    {
        const auto i = attributeIndex (key);
        // The first value wins: px="5" px="9" keeps 5.
        if (i >= 0 && ! present[i])
        {
            present[i] = true;
            values[i] = value;
        }
    }

    bool has (Attr a) const { return present[(size_t) a]; }
    std::string_view get (Attr a) const { return present[(size_t) a] ? values[(size_t) a] : std::string_view(); }
};

/** XML white space, by table. */
struct SpaceTable
{
    bool space[256] {};
    constexpr SpaceTable()
    {
        for (const auto c : { ' ', '\t', '\n', '\v', '\f', '\r' })
            space[(unsigned char) c] = true;
    }
};
constexpr SpaceTable spaces;
// The cast matters where char is signed: a byte of a UTF-8 letter would otherwise be a negative
// index.
inline bool isSpace (char c) noexcept { return spaces.space[(unsigned char) c]; }

/** Walks the tags of a text: the bytes between a '<' and the next '>' are one tag. Works on
    the bytes with a moving position, so a long text is read in one pass. */
class XmlTagScanner
{
public:
    explicit XmlTagScanner (std::string_view t)
        : text (t) {}

    bool next (Tag& tag)
    {
        for (;;)
        {
            const auto open = text.find ('<', position);
            const auto close = open == std::string_view::npos ? open : text.find ('>', open + 1);
            if (close == std::string_view::npos)
            {
                // A '<' without a '>' ends the walk. The position goes to the end, so further
                // calls return false as well.
                position = text.size();
                return false;
            }
            // Moved on before the tag is looked at, so a tag that is skipped or has no name cannot
            // be read twice.
            position = close + 1;
            const auto inside = text.substr (open + 1, close - open - 1);
            if (inside.empty() || inside[0] == '?' || inside[0] == '!')
                continue;
            if (parseTag (inside, tag))
                return true;
        }
    }

private:
    // Expects at least one byte inside, which next has checked. Returns false for a tag without a
    // name, such as "</>", and next then goes on to the following one.
    static bool parseTag (std::string_view inside, Tag& tag)
    {
        tag.clear();
        size_t i = 0;
        const auto n = inside.size();
        if (inside[0] == '/')
        {
            tag.closing = true;
            ++i;
        }
        while (i < n && isSpace (inside[i]))
            ++i;
        const auto nameStart = i;
        // The name also stops at a slash, so "Graph/" gives the name "Graph" and leaves the slash
        // for the loop below to mark as self-closing.
        while (i < n && ! isSpace (inside[i]) && inside[i] != '/')
            ++i;
        tag.name = inside.substr (nameStart, i - nameStart);
        if (tag.name.empty())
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
            const auto keyStart = i;
            while (i < n && inside[i] != '=' && ! isSpace (inside[i]))
                ++i;
            const auto key = inside.substr (keyStart, i - keyStart);
            while (i < n && isSpace (inside[i]))
                ++i;
            // A word without '=' is dropped. The position is already past it, so the loop still
            // moves on.
            if (i >= n || inside[i] != '=')
                continue;
            ++i;
            while (i < n && isSpace (inside[i]))
                ++i;
            // A value without quotes is not stored: in px=5 the 5 is left for the next round,
            // which reads it as a word without '=' and drops it.
            if (i < n && (inside[i] == '"' || inside[i] == '\''))
            {
                const auto quote = inside[i++];
                // The value's end by one search rather than a test per byte.
                const auto end = inside.find (quote, i);
                // With no closing quote the value runs to the end of the tag.
                const auto valueEnd = end == std::string_view::npos ? n : end;
                tag.add (key, inside.substr (i, valueEnd - i));
                i = valueEnd < n ? valueEnd + 1 : n;
            }
        }
        return true;
    }

    std::string_view text;
    size_t position = 0;
};

bool isTrue (std::string_view value) { return value == "1" || value == "true"; }

std::string_view trimStart (std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isSpace (text[i]))
        ++i;
    return text.substr (i);
}

/** The leading decimal integer (whitespace and one sign allowed); 0 without digits. Values
    beyond 32 bits saturate rather than wrap. */
int leadingInteger (std::string_view text)
{
    text = trimStart (text);
    bool negative = false;
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';

    // One above the largest int, so that the smallest int can be reached too. Held here after each
    // digit, the value times ten still fits 64 bits. "99999999999" ends as 2147483647, the same
    // with a minus as -2147483648, and "12px" as 12.
    constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;
    juce::int64 value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min (limit, value * 10 + (text[i] - '0'));

    if (negative)
        return (int) -value;
    return (int) std::min (value, (juce::int64) std::numeric_limits<int>::max());
}

/** The leading floating point number (whitespace, sign, digits, fraction, exponent, or the
    words inf and nan), read with "." whatever the locale; 0 without a number. */
double leadingDouble (std::string_view text)
{
    text = trimStart (text);
    bool negative = false;
    if (! text.empty() && (text[0] == '-' || text[0] == '+'))
    {
        negative = text[0] == '-';
        text.remove_prefix (1);
        // from_chars takes no sign of its own, so a second sign is no number.
        if (! text.empty() && (text[0] == '-' || text[0] == '+'))
            return 0.0;
    }

    double value = 0.0;
    const auto result = std::from_chars (text.data(), text.data() + text.size(), value, std::chars_format::general);
    // from_chars leaves value untouched on a range error, so the direction is worked out from the
    // text.
    if (result.ec == std::errc::result_out_of_range)
    {
        // Too large becomes infinity, too small 0: both are refused as weights.
        size_t i = 0;
        // Stops at the exponent letter and looks at the character after it: "1e-999" has a minus
        // there and gives 0, "1e999" has none and gives infinity.
        while (i < text.size() && (text[i] == '.' || (text[i] >= '0' && text[i] <= '9')))
            ++i;
        const auto exponentNegative = i + 1 < text.size() && text[i + 1] == '-';
        value = exponentNegative ? 0.0 : std::numeric_limits<double>::infinity();
    }
    else if (result.ec != std::errc())
    {
        value = 0.0;
    }
    return negative ? -value : value;
}
} // namespace

juce::String graphLayoutToXml (const GraphLayout& layout)
{
    juce::String text;
    // An estimate to save regrowing; a longer text still fits.
    text.preallocateBytes (256 + 96 * layout.graphs.size() + 64 * layout.dividers.size());

    text << "<GraphLayout version=\"1\" mode=\"" << (layout.mode == GraphLayout::PanelMode::split ? "split" : "full")
         << "\" pinned=\"" << (layout.pinned ? "1" : "0") << "\" macro=\"" << wordOf (macroWords, (int) layout.macro) << "\">\n";

    for (const auto& g : layout.graphs)
    {
        // The reader refuses this kind as well, so it is not kept in either direction.
        if (g.kind == GraphKind::mobile)
            continue;
        text << "  <Graph kind=\"" << wordOf (kindWords, (int) g.kind) << "\" region=\"" << wordOf (regionWords, (int) g.region)
             << "\" userPlaced=\"" << (g.userPlaced ? "1" : "0") << "\" locked=\"" << (g.locked ? "1" : "0") << "\"";
        // Left out for an unlocked graph or a height of 0; the reader then keeps the entry's own
        // default.
        if (g.locked && g.lockedPx > 0)
            text << " lockedPx=\"" << g.lockedPx << "\"";

        char weight[64];
        // Four significant digits: 1.23456 is saved as 1.235, so a weight read back may differ
        // slightly from the one written.
        std::snprintf (weight, sizeof (weight), "%.4g", (double) g.weight);
        // "%g" follows the C locale's decimal point; files always use ".".
        text << " weight=\"" << juce::String (weight).replaceCharacter (',', '.') << "\"/>\n";
    }

    for (const auto& d : layout.dividers)
        text << "  <Divider macro=\"" << wordOf (macroWords, (int) d.macro) << "\" id=\"" << wordOf (dividerWords, (int) d.id) << "\" px=\"" << d.px << "\"/>\n";

    text << "</GraphLayout>\n";
    return text;
}

bool graphLayoutFromXml (const juce::String& text, GraphLayout& target)
{
    // The framework keeps its text as UTF-8: read it in place, without a copy.
    return graphLayoutFromXml (std::string_view (text.toRawUTF8()), target);
}

bool graphLayoutFromXml (std::string_view text, GraphLayout& target)
{
    XmlTagScanner scanner (text);
    Tag tag;
    bool found = false;
    // Whatever stands before the opening tag is passed over.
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
    // A missing mode reads as an empty text, so it gives full just like an unknown one.
    layout.mode = tag.get (Attr::mode) == "split" ? GraphLayout::PanelMode::split : GraphLayout::PanelMode::full;
    layout.pinned = isTrue (tag.get (Attr::pinned));
    // An unknown or missing macro gives -1, raised to 0: the first word, "hero-column-bands".
    layout.macro = (MacroLayoutId) juce::jmax (0, indexOfWord (macroWords, tag.get (Attr::macro)));

    // A self-closed root has no children. Without this test the tags after it would be read as its
    // own.
    if (! tag.selfClosing)
    {
        while (scanner.next (tag))
        {
            if (tag.closing)
            {
                if (tag.name == "GraphLayout")
                    break;
                // Closing tags of other elements carry nothing. Depth is not tracked, so a Graph
                // tag counts however deeply it is nested.
                continue;
            }

            if (tag.name == "Graph")
            {
                const auto kind = tag.has (Attr::kind) ? indexOfWord (kindWords, tag.get (Attr::kind)) : -1;
                if (kind < 0 || kind == (int) GraphKind::mobile)
                    continue;
                // Each kind appears once in a layout read from text, and the first entry stays.
                // moveGraph relies on this when it looks a graph up by kind alone.
                const auto duplicate = std::any_of (layout.graphs.begin(), layout.graphs.end(), [kind] (const auto& g)
                    { return (int) g.kind == kind; });
                if (duplicate)
                    continue;

                GraphLayoutEntry entry;
                entry.kind = (GraphKind) kind;
                entry.region = (GraphRegion) juce::jmax (0, indexOfWord (regionWords, tag.get (Attr::region)));
                entry.userPlaced = isTrue (tag.get (Attr::userPlaced));
                entry.locked = isTrue (tag.get (Attr::locked));
                // Read for locked graphs only. "-5" and a text without digits both become 0.
                if (entry.locked && ! tag.get (Attr::lockedPx).empty())
                    entry.lockedPx = juce::jmax (0, leadingInteger (tag.get (Attr::lockedPx)));

                const auto weightText = tag.get (Attr::weight);
                if (! weightText.empty())
                {
                    // Tested after narrowing to float, since a value that is finite as a double
                    // can be infinite as a float. "1.5" stays 1.5, while "0", "-2" and "nan"
                    // become 1.
                    const auto w = (float) leadingDouble (weightText);
                    // Non-finite weights cannot be shared out by the tile solver.
                    entry.weight = (w > 0.0f && std::isfinite (w)) ? w : 1.0f;
                }
                layout.graphs.push_back (entry);
            }
            else if (tag.name == "Divider")
            {
                const auto macro = indexOfWord (macroWords, tag.get (Attr::macro));
                const auto id = indexOfWord (dividerWords, tag.get (Attr::id));
                const auto pxText = tag.get (Attr::px);
                if (macro < 0 || id < 0 || pxText.empty())
                    continue;
                const auto px = leadingInteger (pxText);
                // A negative size drops the divider, where a negative locked size is raised to 0.
                if (px < 0)
                    continue;
                // For a repeated divider the last size wins, unlike the graphs above.
                layout.setDividerPx ((MacroLayoutId) macro, (DividerId) id, px);
            }
        }
    }

    // The target is replaced as a whole and only here, so a caller never sees a half-read layout.
    target = std::move (layout);
    return true;
}

void GraphLayout::removeGraph (GraphKind kind)
{
    // remove_if moves the graphs that stay to the front in their old order, and erase cuts off the
    // rest. A kind that is not there changes nothing.
    graphs.erase (std::remove_if (graphs.begin(), graphs.end(), [kind] (const auto& g)
                      { return g.kind == kind; }),
        graphs.end());
}

// Keeps one entry for each pair of macro and divider by overwriting a match. The size is stored as
// given, so its range is up to the caller.
void GraphLayout::setDividerPx (MacroLayoutId macroId, DividerId id, int px)
{
    for (auto& d : dividers)
    {
        if (d.macro == macroId && d.id == id)
        {
            d.px = px;
            return;
        }
    }
    dividers.push_back ({ macroId, id, px });
}

// The index counts places in displayOrder without the moved graph. With graphs spectrum, waveform,
// loudness and the order waveform, loudness, moving spectrum to index 1 puts it before loudness:
// waveform, spectrum, loudness. An unknown kind changes nothing.
void GraphLayout::moveGraph (GraphKind kind, GraphRegion region, const std::vector<GraphKind>& displayOrder, int index)
{
    auto found = std::find_if (graphs.begin(), graphs.end(), [kind] (const auto& g)
        { return g.kind == kind; });
    if (found == graphs.end())
        return;

    // Copied before the erase, which makes found invalid.
    auto entry = *found;
    graphs.erase (found);
    entry.region = region;
    entry.userPlaced = true;

    // The moved graph may be in the shown order itself; left in, it would shift the index and be
    // looked up after its removal.
    std::vector<GraphKind> others;
    for (auto k : displayOrder)
        if (k != kind)
            others.push_back (k);

    const auto positionOf = [this] (GraphKind k)
    {
        return std::find_if (graphs.begin(), graphs.end(), [k] (const auto& g)
            { return g.kind == k; });
    };

    // Taken after the erase, as older iterators no longer hold. It stays at the end when there are
    // no other graphs in the order, or when the neighbour is not in the layout.
    auto insertAt = graphs.end();
    if (! others.empty())
    {
        // A negative index means the first place, and one past the others means right after the
        // last of them, which need not be the end of the whole list.
        if (index < (int) others.size())
            insertAt = positionOf (others[(size_t) juce::jmax (0, index)]);
        else if (auto last = positionOf (others.back()); last != graphs.end())
            insertAt = last + 1;
    }
    graphs.insert (insertAt, entry);
}
