/*
 * Checks that nesting depth in XML and JSON text is measured without recursion and compared with a
 * limit.
 */
#include "core/NestingDepthCheck.h"

#include <gtest/gtest.h>

TEST (NestingDepthCheck, XmlDepthCountsElementsOnly)
{
    // In the third case a, b and c give 3 and the declaration adds nothing. In the fourth, tags
    // inside the comment, CDATA and quoted attributes are skipped, leaving a and g.
    const std::pair<const char*, int> cases[] = {
        { "", 0 },
        { "<a/>", 1 },
        { "<?xml version=\"1.0\"?><a><b x=\"1\"/><b><c/></b></a>", 3 },
        { "<a><!-- <b><c><d> --><![CDATA[<e><f>]]><g attr='<h>' other=\"/>\"></g></a>", 2 },
        { "<!DOCTYPE a [<!ENTITY x \"<y>\">]><a></a>", 1 },
        { "<a>\n  <b / >\n</a>", 2 },
    };
    for (const auto& [text, depth] : cases)
        EXPECT_EQ (measureXmlNestingDepth (text, 100), depth) << text;
}

TEST (NestingDepthCheck, DeepTextsAreRefusedWithoutRecursion)
{
    // Deep enough to exhaust the stack of a recursive parser.
    const int levels = 100000;
    const auto xml = juce::String::repeatedString ("<a>", levels) + juce::String::repeatedString ("</a>", levels);
    const auto json = juce::String::repeatedString ("[", levels) + juce::String::repeatedString ("]", levels);

    EXPECT_FALSE (isXmlNestingWithin (xml, 32));
    // Counting stops one past the limit, so 100000 levels report 33.
    EXPECT_EQ (measureXmlNestingDepth (xml, 32), 33);
    EXPECT_FALSE (isJsonNestingWithin (json, 32));
    // Brackets inside the string do not count, even after the escaped quote, so the depth is 3.
    // Below, the same brackets unquoted make it 5.
    EXPECT_TRUE (isJsonNestingWithin ("{\"a\": [1, {\"b\": \"[[[[\\\"[[\"}]}", 3));
    EXPECT_FALSE (isJsonNestingWithin ("{\"a\": [1, {\"b\": [[]]}]}", 3));
}
