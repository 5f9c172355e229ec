#include "core/UntrustedText.h"
#include "support/DeepText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
using DeepText::repeated;

juce::String nestedJson (int depth) { return DeepText::json (depth); }
juce::String nestedXml (int depth) { return DeepText::xml (depth); }

int treeDepth (const juce::XmlElement& e)
{
    int deepest = 0;
    for (auto* child : e.getChildIterator())
        if (! child->isTextElement())
            deepest = juce::jmax (deepest, treeDepth (*child));
    return 1 + deepest;
}

/** A random element tree, as our own writers produce them. */
std::unique_ptr<juce::XmlElement> randomTree (juce::Random& rng, int depth)
{
    auto e = std::make_unique<juce::XmlElement> ("e" + juce::String (rng.nextInt (9)));
    const juce::String awkward[] = { "a<b", "x\"y'z", "&amp; &", "line\nbreak", "</a>", "/>", juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9") };
    for (int i = rng.nextInt (3); --i >= 0;)
        e->setAttribute ("k" + juce::String (i), awkward[rng.nextInt (juce::numElementsInArray (awkward))]);
    if (depth > 1)
        for (int i = rng.nextInt (3); --i >= 0;)
            e->addChildElement (randomTree (rng, depth - 1).release());
    if (rng.nextInt (4) == 0)
        e->addTextElement (awkward[rng.nextInt (juce::numElementsInArray (awkward))]);
    return e;
}
} // namespace

// Guards against deep JSON reaching the framework's recursive parser and exhausting the stack.
TEST (UntrustedText, JsonDeeperThanTheLimitIsRefusedAndBracketsInStringsDoNotCount)
{
    struct Case
    {
        juce::String text;
        bool accepted;
    };
    const Case cases[] = {
        { "{\"a\": [1, 2, {\"b\": null}]}", true },
        { nestedJson (64), true },
        { nestedJson (65), false },
        { nestedJson (100000), false },
        { repeated ("{\"k\":", 100000) + "1" + repeated ("}", 100000), false },
        { "[\"" + repeated ("[", 1000) + "\"]", true },
        { "['" + repeated ("{", 1000) + "']", true },
        { "[\"\\\"" + repeated ("[", 1000) + "\"]", true }, // an escaped quote does not end the string
        { "[\"\\\\\"" + repeated ("[", 1000), false }, // an escaped backslash does
        { repeated ("[]", 100000), true }, // long but flat
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.substring (0, 60));
        const auto result = UntrustedText::checkJson (c.text);
        EXPECT_EQ (result.wasOk(), c.accepted) << result.getErrorMessage();
        if (! c.accepted)
            EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
    }

    EXPECT_TRUE (UntrustedText::checkJson (nestedJson (5), { 5, 100 }).wasOk());
    EXPECT_TRUE (UntrustedText::checkJson (nestedJson (6), { 5, 100 }).getErrorMessage().contains ("deeper than 5"));
    EXPECT_TRUE (UntrustedText::checkJson (nestedJson (60), { 64, 100 }).getErrorMessage().contains ("larger than 100 bytes"));
}

TEST (UntrustedText, ParseJsonLeavesTheResultAloneOnFailure)
{
    juce::var result ("untouched");
    EXPECT_TRUE (UntrustedText::parseJson (nestedJson (100000), result).failed());
    EXPECT_EQ (result.toString(), "untouched");
    EXPECT_TRUE (UntrustedText::parseJson ("{\"a\": ", result).failed());
    EXPECT_EQ (result.toString(), "untouched");

    ASSERT_TRUE (UntrustedText::parseJson ("{\"a\": [1, 2]}", result).wasOk());
    EXPECT_EQ (result["a"].size(), 2);
}

// Guards against deep XML reaching the framework's recursive parser, including nesting hidden
// from a naive count by look-alike closings in text and attributes or by entities.
TEST (UntrustedText, XmlDeeperThanTheLimitIsRefusedWhateverHidesTheNesting)
{
    struct Case
    {
        const char* name;
        juce::String text;
        bool accepted;
    };
    const Case cases[] = {
        { "plain", "<?xml version=\"1.0\"?>\n<!-- c --><?pi?><a x=\"1\"><b/><c y='&lt;/c&gt;'>t &amp; &#60;&#x3C;<![CDATA[<d>]]></c><!-- c -->u</a>", true },
        { "instruction in content, which the parser loops on", "<a><?pi?>t</a>", false },
        { "at the limit", nestedXml (64), true },
        { "one past", nestedXml (65), false },
        { "100,000 deep", nestedXml (100000), false },
        { "unclosed", repeated ("<a>", 100000), false },
        { "space before the name", repeated ("< a >", 65), false },
        { "empty tags do not nest", "<r>" + repeated ("<a/>", 100000) + "</r>", true },
        { "empty-tag look-alikes in text", repeated ("<a>/>", 100), false },
        { "closing look-alikes in attributes", repeated ("<a x=\"</a>\" y='/>'>", 100), false },
        { "closing look-alikes in character data", repeated ("<a><![CDATA[</a>]]>", 100), false },
        { "closing look-alikes in comments", repeated ("<a><!--</a>-->", 100), false },
        { "document type", "<!DOCTYPE a [<!ENTITY e \"<a><a>\">]><a>&e;</a>", false },
        { "unknown entity", "<a>&nbsp;</a>", false },
        { "markup in an entity name", "<r>&" + repeated ("<a>", 100) + ";</r>", false },
        { "entity name reaching past the quote", "<a x=\"&foo\"><b y=\";\"/></a>", false },
        { "unquoted attribute", "<a x=1/>", false },
        { "text before the root", "abc<a/>", false },
        { "empty", "", false },
        { "trailing content is not read", "<a/>" + repeated ("<b>", 1000), true },
        { "attributes at the limit, spread over elements", "<r k='v'>" + repeated ("<a x='1'/>", 65535) + "</r>", true },
        { "one attribute past the limit", "<r k='v'>" + repeated ("<a x='1'/>", 65536) + "</r>", false },
        { "one element past the limit", "<a" + repeated (" x=\"\"", 65537) + "/>", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = UntrustedText::checkXml (c.text);
        EXPECT_EQ (result.wasOk(), c.accepted) << result.getErrorMessage();
    }

    EXPECT_TRUE (UntrustedText::checkXml (nestedXml (10), { 64, 20 }).getErrorMessage().contains ("larger than 20 bytes"));
    // Guards against a wide block holding the host's thread: the parser's cost grows with the
    // square of the distinct attribute names.
    EXPECT_TRUE (UntrustedText::checkXml ("<a x='1' y='2' z='3'/>", { 64, 1 << 20, 2 }).getErrorMessage().contains ("more than 2 attributes"));
}

// Guards against the check and the parser reading a text differently: whatever the check
// accepts must parse without error and no deeper than the limit, and every tree our writers
// produce within the limit must be accepted.
TEST (UntrustedText, XmlCheckAgreesWithTheParser)
{
    juce::Random rng (29);
    const UntrustedText::Limits limits { 3, 1 << 20 };

    for (int i = 0; i < 400; ++i)
    {
        const auto tree = randomTree (rng, 1 + rng.nextInt (5));
        const auto text = tree->toString();
        std::unique_ptr<juce::XmlElement> parsed;
        const auto result = UntrustedText::parseXml (text, parsed, limits);
        EXPECT_EQ (result.wasOk(), treeDepth (*tree) <= limits.maxDepth) << text << result.getErrorMessage();
    }

    const char* tokens[] = { "<a", "< b", ">", "/>", "</a>", "</", "\"", "'", " x=", "=", "&amp;", "&#60;", "&#x3c;", "&q;", "&",
        "<!--", "-->", "<?", "?>", "<![CDATA[", "]]>", "t", " ", "\n", "<!DOCTYPE", ";", "<a>", "<a x='>'>" };
    int accepted = 0;
    for (int i = 0; i < 20000; ++i)
    {
        juce::String text;
        for (int n = 1 + rng.nextInt (24); --n >= 0;)
            text << tokens[rng.nextInt (juce::numElementsInArray (tokens))];

        if (UntrustedText::checkXml (text, limits).failed())
            continue;

        ++accepted;
        juce::XmlDocument document (text);
        const auto parsed = document.getDocumentElement();
        ASSERT_NE (parsed, nullptr) << text;
        EXPECT_TRUE (document.getLastParseError().isEmpty()) << text;
        EXPECT_LE (treeDepth (*parsed), limits.maxDepth) << text;
    }
    EXPECT_GT (accepted, 100) << "the token soup should hold some well-formed documents";
}

TEST (UntrustedText, FilesAreRefusedBySizeBeforeReadingAndNamedInTheError)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("big.json");
    ASSERT_TRUE (file.replaceWithText (nestedJson (40)));

    juce::var result;
    const auto tooBig = UntrustedText::parseJsonFile (file, result, { 64, 10 });
    EXPECT_TRUE (tooBig.failed());
    EXPECT_TRUE (tooBig.getErrorMessage().contains (file.getFullPathName()));
    EXPECT_TRUE (tooBig.getErrorMessage().contains ("larger than 10 bytes"));

    EXPECT_TRUE (UntrustedText::parseJsonFile (file, result, { 20, 1000 }).getErrorMessage().contains ("deeper than 20"));
    EXPECT_TRUE (UntrustedText::parseJsonFile (temp.folder.getChildFile ("missing.json"), result).failed());
    EXPECT_TRUE (UntrustedText::parseJsonFile (file, result).wasOk());

    const auto xmlFile = temp.folder.getChildFile ("deep.xml");
    ASSERT_TRUE (xmlFile.replaceWithText (nestedXml (100000)));
    std::unique_ptr<juce::XmlElement> xml;
    EXPECT_TRUE (UntrustedText::parseXmlFile (xmlFile, xml).failed());
    EXPECT_EQ (xml, nullptr);
}

// Guards against a damaged state block stalling the host: the framework decodes an attribute's
// entities into a string it copies whole each time, so a long escaped value costs its length
// times its entities (a few hundred kilobytes took seconds). Long values are decoded in pieces;
// the result must be exactly the framework's own reading of the whole value.
TEST (UntrustedText, LongEscapedAttributeValuesReadExactlyAsTheFrameworkReadsThem)
{
    const auto e = juce::String (juce::CharPointer_UTF8 ("\xc3\xa9"));      // two bytes of UTF-8
    const auto g = juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb5")); // four bytes
    struct Case
    {
        const char* what;
        juce::String value;
        char quote;
    };
    const Case cases[] = {
        { "entities only", repeated ("&lt;", 10000), '"' },
        { "numeric entities of every form", repeated ("&#60;&#x3C;&#X3e;&#233;&#x1F3B5;", 1500), '"' },
        { "mixed case names", repeated ("&AMP;&Quot;&apos;&gT;", 2000), '"' },
        { "multi-byte characters at every offset", repeated ("a" + e + g + "&amp;" + e + "bc", 3000), '"' },
        { "the other quote inside", repeated ("say \"hi\" &amp; ", 2000), '\'' },
        { "one entity at the end of a long plain run", repeated ("x", 20000) + "&gt;", '"' },
        { "just over the piece size", repeated ("&quot;", 683), '"' },
        { "entity straddling each piece edge", repeated ("abc", 1365) + repeated ("&amp;", 3000), '"' },
    };
    for (const auto& c : cases)
    {
        const juce::String quote = juce::String::charToString ((juce::juce_wchar) c.quote);
        const auto text = "<root a=\"1\"><p short=\"&lt;x&gt;\" v=" + quote + c.value + quote + " w=\"2\"/><q v=" + quote + c.value + quote + "/></root>";

        juce::XmlDocument reference (text); // the framework's own reading, quadratic but fine here
        const auto expected = reference.getDocumentElement();
        ASSERT_NE (expected, nullptr) << c.what;

        std::unique_ptr<juce::XmlElement> parsed;
        ASSERT_TRUE (UntrustedText::parseXml (text, parsed).wasOk()) << c.what;
        EXPECT_TRUE (parsed->isEquivalentTo (expected.get(), false)) << c.what;
        EXPECT_TRUE (parsed->getChildByName ("p")->getStringAttribute ("v") == expected->getChildByName ("p")->getStringAttribute ("v")) << c.what;
        EXPECT_EQ (parsed->getChildByName ("p")->getStringAttribute ("short"), "<x>");
    }

    // A value far past what the framework could read in reasonable time comes back whole.
    std::unique_ptr<juce::XmlElement> parsed;
    ASSERT_TRUE (UntrustedText::parseXml ("<s v=\"" + repeated ("&lt;", 1 << 20) + "\"/>", parsed).wasOk());
    EXPECT_TRUE (parsed->getStringAttribute ("v") == repeated ("<", 1 << 20));

    // A value that merely looks like the stand-in the reader uses stays as it was.
    ASSERT_TRUE (UntrustedText::parseXml ("<s v=\"korvane-long-value-0\" w=\"" + repeated ("&lt;", 2000) + "\"/>", parsed).wasOk());
    EXPECT_EQ (parsed->getStringAttribute ("v"), "korvane-long-value-0");
}
