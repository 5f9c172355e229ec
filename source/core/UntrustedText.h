#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/*  Checks on text from outside (host state blocks, files on disk) before the framework's parsers
    see it. Those parsers recurse once per nesting level without any limit, so a small file of
    deeply nested brackets or elements exhausts the stack and takes the host down with it.

    Each check walks the text once, in linear time, without allocating, and refuses text that
    nests deeper or is larger than its limits; the parse functions run the framework's parser only
    on text that passed. Nothing is changed when a check fails. Any thread.
*/
namespace UntrustedText
{
struct Limits
{
    /** Deepest nesting accepted: objects and arrays for JSON, elements for XML. */
    int maxDepth = 64;
    /** Largest text accepted, in bytes of UTF-8 (for files: their size on disk). */
    juce::int64 maxBytes = 16 * 1024 * 1024;
    /** Most attributes accepted in one XML document. The framework pools every attribute name
        in one sorted array, so a document of many distinct names costs time quadratic in their
        number (160,000 took over a second). Our own state blocks hold a few hundred. */
    int maxAttributes = 65536;
};

/** Fails, saying why, when the JSON text is larger or nests deeper than the limits. */
juce::Result checkJson (const juce::String& text, Limits limits = {});

/** Fails, saying why, when the XML text is larger or nests deeper than the limits, declares a
    document type or uses entities other than the five built-in and numeric ones (either could
    expand into markup past this check), has a processing instruction after the prolog (the
    parser can loop for ever on one), or is not well-formed in a way the check cannot follow.
    Text after the root element's end is not looked at, as the parser ignores it too. */
juce::Result checkXml (const juce::String& text, Limits limits = {});

/** checkJson, then the framework's JSON parser. On failure the result is left alone. */
juce::Result parseJson (const juce::String& text, juce::var& result, Limits limits = {});

/** checkXml, then the framework's XML parser; the parser's own error fails it too. On failure
    the result is left alone. */
juce::Result parseXml (const juce::String& text, std::unique_ptr<juce::XmlElement>& result, Limits limits = {});

/** Reads a whole text file, refusing a missing file, one that is not a regular file (a pipe
    would block the reader) or one larger than the byte limit before reading anything. On
    failure the text is left alone. */
juce::Result readFile (const juce::File& file, juce::String& text, Limits limits = {});

/** readFile, then parseJson. */
juce::Result parseJsonFile (const juce::File& file, juce::var& result, Limits limits = {});

/** readFile, then parseXml. */
juce::Result parseXmlFile (const juce::File& file, std::unique_ptr<juce::XmlElement>& result, Limits limits = {});
} // namespace UntrustedText
