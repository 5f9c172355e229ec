#pragma once

#include <juce_core/juce_core.h>

/*  Linear pre-scans for text that comes from files anyone can edit. The framework's XML and
    JSON readers recurse once per nesting level, so a small file nested deeply enough exhausts
    the stack; these walk the text once, without recursion or allocation, and tell whether it
    stays within a bound. Any thread.
*/

/** The deepest element nesting of an XML text, counting only up to limit + 1: comments,
    CDATA, processing instructions, declarations and quoted attribute values are skipped. */
int measureXmlNestingDepth (const juce::String& text, int limit);

/** The deepest array and object nesting of a JSON text, counting only up to limit + 1;
    brackets inside strings do not count. */
int measureJsonNestingDepth (const juce::String& text, int limit);

/** True when the text nests no deeper than maxDepth. */
inline bool isXmlNestingWithin (const juce::String& text, int maxDepth) { return measureXmlNestingDepth (text, maxDepth) <= maxDepth; }
inline bool isJsonNestingWithin (const juce::String& text, int maxDepth) { return measureJsonNestingDepth (text, maxDepth) <= maxDepth; }
