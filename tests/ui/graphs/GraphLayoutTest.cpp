/*
 * Checks the text form of a graph layout and the edits made to one in memory. Text enters through
 * graphLayoutFromXml and leaves through graphLayoutToXml, so the read cases can compare the
 * rewritten text with one expected string and cover each written field at once. Reading returns
 * false and leaves the target alone when it finds no layout root; with a root it replaces the
 * target whole and drops or defaults the parts it cannot use. The same cases run again under a
 * German C locale, and the edit test works on the entry list without any text.
 */
#include "ui/graphs/layout/GraphLayout.h"
#include "support/HostLocale.h"

#include <gtest/gtest.h>

#include <string>

TEST (GraphLayout, WritesItsFormAndReadsItBack)
{
    GraphLayout layout;
    layout.mode = GraphLayout::PanelMode::split;
    layout.pinned = true;
    layout.macro = MacroLayoutId::stack;
    layout.graphs.push_back ({ GraphKind::vectorscope, GraphRegion::column, true, true, 1.5f, 240 });
    // Placed between two written entries, so the writer has to skip it without ending the list.
    // After reading back, loudness has moved from index 2 to 1.
    layout.graphs.push_back ({ GraphKind::mobile, GraphRegion::hero, false, false, 1.0f, 0 });
    layout.graphs.push_back ({ GraphKind::loudness, GraphRegion::bands, false, false, 0.333333f, 0 });
    layout.dividers.push_back ({ MacroLayoutId::heroColumnBands, DividerId::bandHeight, 120 });

    const auto text = graphLayoutToXml (layout);
    // Weights are written with four significant digits, so 0.333333 becomes 0.3333, and lockedPx
    // appears only for the entry that has a locked size. The text read back therefore cannot equal
    // the original layout, and the checks below compare parts of it.
    EXPECT_EQ (text, "<GraphLayout version=\"1\" mode=\"split\" pinned=\"1\" macro=\"stack\">\n"
                     "  <Graph kind=\"vectorscope\" region=\"column\" userPlaced=\"1\" locked=\"1\" lockedPx=\"240\" weight=\"1.5\"/>\n"
                     "  <Graph kind=\"loudness\" region=\"bands\" userPlaced=\"0\" locked=\"0\" weight=\"0.3333\"/>\n"
                     "  <Divider macro=\"hero-column-bands\" id=\"bandHeight\" px=\"120\"/>\n"
                     "</GraphLayout>\n");

    GraphLayout back;
    ASSERT_TRUE (graphLayoutFromXml (text, back));
    EXPECT_EQ (back.graphs.size(), 2u); // mobile is never written
    EXPECT_FLOAT_EQ (back.graphs[1].weight, 0.3333f);
    EXPECT_EQ (back.dividers, layout.dividers);
}

TEST (GraphLayout, ReadingDropsBadElementsOneByOne)
{
    // Pinned differs from the default, so a reader that reset its target before failing would be
    // noticed.
    GraphLayout untouched;
    untouched.pinned = true;
    for (const auto* none : { "", "<Other/>", "</GraphLayout>" })
    {
        auto target = untouched;
        EXPECT_FALSE (graphLayoutFromXml (none, target)) << none;
        EXPECT_EQ (target, untouched);
    }

    GraphLayout layout;
    // The unusable root words fall back to full, unpinned and hero-column-bands. The first
    // spectrum keeps its place although its weight of 0 reads as 1, so the later one with weight 3
    // is dropped. Waveform stays with lockedPx 0 and weight 1, while mobile and the metering
    // entry, whose kind is unquoted, go: two graphs are left. Of the dividers, -5 is ignored and
    // 20 replaces 10.
    ASSERT_TRUE (graphLayoutFromXml ("<?xml version=\"1.0\"?><GRAPHS_PRESET><GraphLayout mode='Split' pinned='yes' macro='nope'>"
                                     "<Graph kind='spectrum' weight='0'/><Graph kind='spectrum' weight='3'/><Graph kind='mobile'/>"
                                     "<Graph kind='waveform' locked='1' lockedPx='-4' weight='abc'/><Graph kind=metering/>"
                                     "<Divider macro='stack' id='columnWidth' px='-5'/><Divider macro='stack' id='columnWidth' px='10'/>"
                                     "<Divider macro='stack' id='columnWidth' px='20'/>",
        layout));
    EXPECT_EQ (layout.mode, GraphLayout::PanelMode::full);
    EXPECT_FALSE (layout.pinned);
    EXPECT_EQ (layout.macro, MacroLayoutId::heroColumnBands);
    ASSERT_EQ (layout.graphs.size(), 2u);
    EXPECT_EQ (layout.graphs[0].weight, 1.0f);
    EXPECT_EQ (layout.graphs[1].lockedPx, 0);
    ASSERT_EQ (layout.dividers.size(), 1u);
    EXPECT_EQ (layout.dividers[0].px, 20);
}

namespace
{
const char* const defaultHead = "<GraphLayout version=\"1\" mode=\"full\" pinned=\"0\" macro=\"hero-column-bands\">\n";
const char* const tail = "</GraphLayout>\n";

// Gives one line as the writer forms it. The flags go in unchanged, in the writer's attribute
// order, since the comparison is on exact text. The leading juce::String is needed because two
// plain C strings cannot be added.
juce::String graphLine (const char* kind, const char* region, const char* flags, const char* weight)
{
    return juce::String ("  <Graph kind=\"") + kind + "\" region=\"" + region + "\" " + flags + " weight=\"" + weight + "\"/>\n";
}

const char* const plain = "userPlaced=\"0\" locked=\"0\"";

struct ReadCase
{
    const char* what;
    juce::String text;
    juce::String written; // the normalised form the text reads as
};

// Some inputs are chosen by what a careless conversion would make of them. 4294967536 is 2^32 +
// 240 and would wrap to a believable 240; it must become 2147483647. -4294967000 would wrap to 296
// and be kept; saturated it stays negative, so the divider is dropped. A weight of 1e39 is too
// large for a float and reads as 1, while 3e38 still fits and is kept.
std::vector<ReadCase> readCases()
{
    const juce::String head = defaultHead;
    // Two cases depend on where reading stops. In the nested one the inner root's split mode is
    // ignored but its spectrum counts, and the first closing tag ends the layout, so the waveform
    // after it is lost. In the last one the root tag is complete, so pinned is kept, but the Graph
    // tag never reaches its closing bracket and is dropped with the attributes it had.
    return {
        { "self-closing root, no attributes", "<GraphLayout/>", head + tail },
        { "inside another element after a declaration",
            "<?xml version=\"1.0\"?><GRAPHS_PRESET><GraphLayout mode=\"split\" pinned=\"true\" macro=\"stack\"><Graph kind=\"spectrum\"/></GraphLayout></GRAPHS_PRESET>",
            "<GraphLayout version=\"1\" mode=\"split\" pinned=\"1\" macro=\"stack\">\n" + graphLine ("spectrum", "hero", plain, "1") + tail },
        { "first Graph of a kind wins, last Divider of a key wins",
            "<GraphLayout><Graph kind=\"waveform\" weight=\"2\"/><Graph kind=\"waveform\" weight=\"3\"/>"
            "<Divider macro=\"stack\" id=\"bandHeight\" px=\"10\"/><Divider macro=\"stack\" id=\"bandHeight\" px=\"20\"/></GraphLayout>",
            head + graphLine ("waveform", "hero", plain, "2") + "  <Divider macro=\"stack\" id=\"bandHeight\" px=\"20\"/>\n" + tail },
        { "mobile is dropped", "<GraphLayout><Graph kind=\"mobile\"/><Graph kind=\"loudness\" region=\"bands\"/></GraphLayout>",
            head + graphLine ("loudness", "bands", plain, "1") + tail },
        { "locked sizes that mean nothing",
            "<GraphLayout><Graph kind=\"vectorscope\" locked=\"1\" lockedPx=\"0\"/><Graph kind=\"spectrum\" locked=\"1\" lockedPx=\"-7\"/>"
            "<Graph kind=\"metering\" locked=\"1\"/><Graph kind=\"loudness\" locked=\"0\" lockedPx=\"300\"/></GraphLayout>",
            head + graphLine ("vectorscope", "hero", "userPlaced=\"0\" locked=\"1\"", "1") + graphLine ("spectrum", "hero", "userPlaced=\"0\" locked=\"1\"", "1")
                + graphLine ("metering", "hero", "userPlaced=\"0\" locked=\"1\"", "1") + graphLine ("loudness", "hero", plain, "1") + tail },
        { "weights that are no positive number read as 1",
            "<GraphLayout><Graph kind=\"vectorscope\" weight=\"0\"/><Graph kind=\"spectrum\" weight=\"-2\"/><Graph kind=\"metering\" weight=\"abc\"/>"
            "<Graph kind=\"loudness\"/><Graph kind=\"waveform\" weight=\"inf\"/><Graph kind=\"polar_level\" weight=\"nan\"/><Graph kind=\"polar_sample\" weight=\"1e39\"/></GraphLayout>",
            head + graphLine ("vectorscope", "hero", plain, "1") + graphLine ("spectrum", "hero", plain, "1") + graphLine ("metering", "hero", plain, "1")
                + graphLine ("loudness", "hero", plain, "1") + graphLine ("waveform", "hero", plain, "1") + graphLine ("polar_level", "hero", plain, "1")
                + graphLine ("polar_sample", "hero", plain, "1") + tail },
        { "weights keep four significant digits",
            "<GraphLayout><Graph kind=\"vectorscope\" weight=\"0.333333\"/><Graph kind=\"spectrum\" weight=\"12346\"/><Graph kind=\"waveform\" weight=\" 2.5x\"/>"
            "<Graph kind=\"metering\" weight=\"3e38\"/></GraphLayout>",
            head + graphLine ("vectorscope", "hero", plain, "0.3333") + graphLine ("spectrum", "hero", plain, "1.235e+04")
                + graphLine ("waveform", "hero", plain, "2.5") + graphLine ("metering", "hero", plain, "3e+38") + tail },
        { "root words compare exactly", "<GraphLayout mode=\"Split\" pinned=\"yes\" macro=\"nope\"/>", head + tail },
        { "upper-case FULL and a known macro", "<GraphLayout mode=\"FULL\" pinned=\"1\" macro=\"hero-over-bands-full-column\"/>",
            "<GraphLayout version=\"1\" mode=\"full\" pinned=\"1\" macro=\"hero-over-bands-full-column\">\n" + juce::String (tail) },
        { "bad dividers are ignored",
            "<GraphLayout><Divider macro=\"stack\" id=\"columnWidth\" px=\"-5\"/><Divider macro=\"stack\" id=\"columnWidth\" px=\"\"/>"
            "<Divider macro=\"stack\" id=\"columnWidth\"/><Divider macro=\"stack\" id=\"width\" px=\"5\"/><Divider macro=\"Stack\" id=\"columnWidth\" px=\"5\"/></GraphLayout>",
            head + tail },
        { "single quotes count, unquoted values do not", "<GraphLayout><Graph kind='waveform' region=column locked='1' lockedPx='90'/></GraphLayout>",
            head + "  <Graph kind=\"waveform\" region=\"hero\" userPlaced=\"0\" locked=\"1\" lockedPx=\"90\" weight=\"1\"/>\n" + tail },
        { "attribute names match only in their own case", "<GraphLayout><Graph KIND=\"spectrum\"/><Graph kind=\"waveform\" Region=\"bands\" WEIGHT=\"3\" Locked=\"1\"/></GraphLayout>",
            head + graphLine ("waveform", "hero", plain, "1") + tail },
        { "integers beyond 32 bits saturate instead of wrapping",
            "<GraphLayout><Graph kind=\"spectrum\" locked=\"1\" lockedPx=\"4294967536\"/><Divider macro=\"stack\" id=\"bandHeight\" px=\"-4294967000\"/>"
            "<Divider macro=\"stack\" id=\"columnWidth\" px=\"99999999999999999999999\"/></GraphLayout>",
            head + "  <Graph kind=\"spectrum\" region=\"hero\" userPlaced=\"0\" locked=\"1\" lockedPx=\"2147483647\" weight=\"1\"/>\n"
                + "  <Divider macro=\"stack\" id=\"columnWidth\" px=\"2147483647\"/>\n" + tail },
        { "leading integers", "<GraphLayout><Graph kind=\"spectrum\" locked=\"1\" lockedPx=\" +42px\"/><Divider macro=\"stack\" id=\"bandHeight\" px=\"\t7.9\"/></GraphLayout>",
            head + "  <Graph kind=\"spectrum\" region=\"hero\" userPlaced=\"0\" locked=\"1\" lockedPx=\"42\" weight=\"1\"/>\n"
                + "  <Divider macro=\"stack\" id=\"bandHeight\" px=\"7\"/>\n" + tail },
        { "a nested root is ignored, the first closing tag ends the layout",
            "<GraphLayout><!-- a > b --><GraphLayout mode=\"split\"><Graph kind=\"spectrum\"/></GraphLayout><Graph kind=\"waveform\"/>",
            head + graphLine ("spectrum", "hero", plain, "1") + tail },
        { "a missing closing tag is accepted", "<GraphLayout pinned=\"1\"><Graph kind=\"loudness\" region=\"column\" userPlaced=\"true\"",
            "<GraphLayout version=\"1\" mode=\"full\" pinned=\"1\" macro=\"hero-column-bands\">\n" + juce::String (tail) },
    };
}

// Shared by the plain and the German locale test, so both expect the same text. A failed ASSERT
// leaves only this function: the remaining cases are skipped, but the calling test goes on.
void expectCasesRead()
{
    for (const auto& c : readCases())
    {
        // A fresh layout for each case, with pinned set against the default: for a root without
        // attributes, a value left over would show up as pinned="1" in the written text.
        GraphLayout layout;
        layout.pinned = true; // replaced whole
        ASSERT_TRUE (graphLayoutFromXml (c.text, layout)) << c.what;
        EXPECT_EQ (graphLayoutToXml (layout), c.written) << c.what;
    }
}

juce::String issueText()
{
    return "<GraphLayout version=\"1\" mode=\"full\" pinned=\"0\" macro=\"hero-column-bands\">\n"
           "  <Graph kind=\"vectorscope\" region=\"column\" userPlaced=\"1\" locked=\"1\" lockedPx=\"240\" weight=\"1.5\"/>\n"
           "  <Divider macro=\"hero-column-bands\" id=\"columnWidth\" px=\"260\"/>\n"
           "</GraphLayout>\n";
}
} // namespace

TEST (GraphLayout, AStoredTextRoundTripsByteForByte)
{
    GraphLayout layout;
    ASSERT_TRUE (graphLayoutFromXml (issueText(), layout));
    ASSERT_EQ (layout.graphs.size(), 1u);
    EXPECT_EQ (layout.graphs[0], (GraphLayoutEntry { GraphKind::vectorscope, GraphRegion::column, true, true, 1.5f, 240 }));
    EXPECT_EQ (layout.dividers, (std::vector<DividerPosition> { { MacroLayoutId::heroColumnBands, DividerId::columnWidth, 260 } }));
    EXPECT_EQ (graphLayoutToXml (layout), issueText());

    GraphLayout back;
    // The writer uses the exponent form for large weights, so the reader must take it back:
    // 1.235e+04 is 12350. The weight on the root element has no effect.
    ASSERT_TRUE (graphLayoutFromXml ("<GraphLayout weight='1.235e+04'><Graph kind='spectrum' weight='1.235e+04'/></GraphLayout>", back));
    EXPECT_EQ (back.graphs[0].weight, 12350.0f);
}

TEST (GraphLayout, ReadsEachCaseToItsNormalForm)
{
    expectCasesRead();
}

// Guards against a host that switched the C library to a decimal comma changing what is
// written or read ("1,5" in a file, or "1.5" read as 1).
TEST (GraphLayout, ReadsEachCaseToItsNormalFormUnderAGermanHostLocale)
{
    ScopedGermanHostLocale german;
    // Without the locale in force the cases would pass and say nothing about the decimal comma, so
    // the test stops here instead.
    ASSERT_TRUE (german.isActive());
    expectCasesRead();

    GraphLayout layout;
    ASSERT_TRUE (graphLayoutFromXml (issueText(), layout));
    EXPECT_EQ (graphLayoutToXml (layout), issueText());
}

// Guards against reading that walks the text from its start for every character (a state may
// hold megabytes) and against a hostile tag exhausting memory or time; timing is benchmarked.
TEST (GraphLayout, HostileTextsReadToWhatTheyHold)
{
    // The weight stands before about 175,000 filler attributes in the same tag, and another
    // element follows. Both must survive, so the reader may neither give up on a long tag nor lose
    // its place after it.
    std::string oneTag = "<GraphLayout><Graph kind=\"spectrum\" weight=\"3\" ";
    while (oneTag.size() < 1024 * 1024)
        oneTag += "x=\"y\" ";
    oneTag += "/><Graph kind=\"waveform\"/></GraphLayout>";
    GraphLayout layout;
    ASSERT_TRUE (graphLayoutFromXml (std::string_view (oneTag), layout));
    ASSERT_EQ (layout.graphs.size(), 2u);
    EXPECT_EQ (layout.graphs[0].weight, 3.0f);

    std::string manyTags = "<GraphLayout>";
    // Even numbers give a divider, odd ones a loudness graph. The dividers share one key, so the
    // last even number, 249998, wins; the 125,000 loudness entries collapse into the first. With
    // metering at the end two graphs remain, and those of the previous read are gone.
    for (int i = 0; i < 250000; ++i)
        manyTags += i % 2 == 0 ? "<Divider macro=\"stack\" id=\"bandHeight\" px=\"" + std::to_string (i) + "\"/>" : std::string ("<Graph kind=\"loudness\"/>");
    manyTags += "<Graph kind=\"metering\"/></GraphLayout>";
    ASSERT_TRUE (graphLayoutFromXml (juce::String (manyTags), layout));
    ASSERT_EQ (layout.graphs.size(), 2u);
    EXPECT_EQ (layout.graphs[1].kind, GraphKind::metering);
    ASSERT_EQ (layout.dividers.size(), 1u);
    EXPECT_EQ (layout.dividers[0].px, 249998);

    // Neither the quoted value nor the tag is ever closed. The open root still counts as a layout,
    // so reading succeeds, but the unfinished graph must not be taken.
    const std::string unterminated = "<GraphLayout><Graph kind=\"spectrum\" weight=\"" + std::string (1024 * 1024, '9');
    EXPECT_TRUE (graphLayoutFromXml (std::string_view (unterminated), layout));
    EXPECT_TRUE (layout.graphs.empty());
}

TEST (GraphLayout, EditsKeepOneEntryPerKindInOrder)
{
    GraphLayout layout;
    for (auto kind : { GraphKind::vectorscope, GraphKind::spectrum, GraphKind::metering, GraphKind::loudness })
        layout.graphs.push_back ({ kind, GraphRegion::hero, false, false, 1.0f, 0 });

    const auto kinds = [&layout]
    {
        std::vector<GraphKind> k;
        for (const auto& g : layout.graphs)
            k.push_back (g.kind);
        return k;
    };
    using K = GraphKind;

    struct Move
    {
        K kind;
        GraphRegion region;
        // The kinds shown in the target region, which may be fewer than the layout holds. The
        // moved kind may be among them and is left out before the index is applied.
        std::vector<K> displayOrder;
        int index;
        std::vector<K> expected;
    };
    // Index 1 among vectorscope and metering means before metering, so loudness lands there and
    // spectrum, which is not shown, stays behind vectorscope. Index 5 is clamped: with vectorscope
    // left out only spectrum remains, and the entry goes after it. Index -3 counts as 0. With
    // nothing shown, or only a kind the layout does not hold, there is no neighbour to go by and
    // the entry goes to the end.
    const std::vector<Move> moves {
        { K::loudness, GraphRegion::column, { K::vectorscope, K::metering }, 0, { K::loudness, K::vectorscope, K::spectrum, K::metering } },
        { K::loudness, GraphRegion::column, { K::vectorscope, K::metering }, 1, { K::vectorscope, K::spectrum, K::loudness, K::metering } },
        { K::loudness, GraphRegion::column, { K::vectorscope, K::metering }, 2, { K::vectorscope, K::spectrum, K::metering, K::loudness } },
        { K::vectorscope, GraphRegion::bands, { K::spectrum, K::vectorscope }, 5, { K::spectrum, K::vectorscope, K::metering, K::loudness } },
        { K::vectorscope, GraphRegion::bands, { K::spectrum }, -3, { K::vectorscope, K::spectrum, K::metering, K::loudness } },
        { K::metering, GraphRegion::stack, {}, 0, { K::vectorscope, K::spectrum, K::loudness, K::metering } },
        { K::metering, GraphRegion::stack, { K::waveform }, 0, { K::vectorscope, K::spectrum, K::loudness, K::metering } },
    };
    for (const auto& m : moves)
    {
        auto edited = layout;
        // Loudness gets values that differ from the defaults. The first three moves show that they
        // travel with the moved entry, the others that an entry standing by keeps them.
        edited.graphs[3] = { K::loudness, GraphRegion::bands, false, true, 2.0f, 120 };
        edited.moveGraph (m.kind, m.region, m.displayOrder, m.index);

        std::vector<K> order;
        for (const auto& g : edited.graphs)
            order.push_back (g.kind);
        EXPECT_EQ (order, m.expected) << (int) m.kind << " at " << m.index;

        const auto moved = std::find_if (edited.graphs.begin(), edited.graphs.end(), [&] (const auto& g)
            { return g.kind == m.kind; });
        EXPECT_EQ (moved->region, m.region);
        EXPECT_TRUE (moved->userPlaced);
        const auto loudness = std::find_if (edited.graphs.begin(), edited.graphs.end(), [] (const auto& g)
            { return g.kind == K::loudness; });
        EXPECT_TRUE (loudness->locked && loudness->lockedPx == 120 && loudness->weight == 2.0f) << "a move keeps the lock and weight";
    }

    // Waveform is not in the layout: moving it must not add it, and removing it must change
    // nothing.
    auto unchanged = layout;
    layout.moveGraph (K::waveform, GraphRegion::column, {}, 0);
    layout.removeGraph (K::waveform);
    EXPECT_EQ (layout, unchanged);
    layout.removeGraph (K::spectrum);
    EXPECT_EQ (kinds(), (std::vector<K> { K::vectorscope, K::metering, K::loudness }));

    // A divider is known by macro and id together. The third call has the key of the first and
    // overwrites 10 with 30 in its place, while the entry of the other macro, with the same id,
    // keeps 20.
    layout.setDividerPx (MacroLayoutId::stack, DividerId::bandHeight, 10);
    layout.setDividerPx (MacroLayoutId::heroColumnBands, DividerId::bandHeight, 20);
    layout.setDividerPx (MacroLayoutId::stack, DividerId::bandHeight, 30);
    EXPECT_EQ (layout.dividers, (std::vector<DividerPosition> { { MacroLayoutId::stack, DividerId::bandHeight, 30 }, { MacroLayoutId::heroColumnBands, DividerId::bandHeight, 20 } }));
}
