#include "core/UntrustedText.h"

#include "platform/FileIdentity.h"

#include <cstring>
#include <vector>

namespace UntrustedText
{
namespace
{
    using Pointer = juce::String::CharPointerType;

    juce::Result checkSize (juce::int64 bytes, const Limits& limits)
    {
        if (bytes > limits.maxBytes)
            return juce::Result::fail ("larger than " + juce::String (limits.maxBytes) + " bytes");
        return juce::Result::ok();
    }

    juce::Result tooDeep (const Limits& limits)
    {
        return juce::Result::fail ("nested deeper than " + juce::String (limits.maxDepth) + " levels");
    }

    juce::Result notWellFormed (const char* why)
    {
        return juce::Result::fail (juce::String ("not well-formed XML (") + why + ")");
    }

    juce::Result inFile (const juce::File& file, const juce::Result& result)
    {
        return result.wasOk() ? result : juce::Result::fail (file.getFullPathName() + ": " + result.getErrorMessage());
    }

    // The walk below follows the framework's XML parser step by step on every text it accepts,
    // so the depth it counts is the depth the parser will recurse to. Where the parser would go
    // on after an error in its own way, the walk refuses instead of guessing.

    /** The parser's own test for name characters. */
    bool isNameChar (juce::juce_wchar c) noexcept
    {
        // Its table ends at 160 and leaves 128 to 159 out.
        if (c < 160)
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                   || c == '_' || c == '-' || c == ':' || c == '.';
        return juce::CharacterFunctions::isLetterOrDigit (c);
    }

    bool startsWith (Pointer p, const char* ascii) noexcept
    {
        for (; *ascii != 0; ++ascii, ++p)
            if (*p != (juce::juce_wchar) (unsigned char) *ascii)
                return false;
        return true;
    }

    /** Moves past the terminator; false when there is none. */
    bool skipPast (Pointer& p, const char* terminator) noexcept
    {
        const auto index = p.indexOf (juce::CharPointer_ASCII (terminator));
        if (index < 0)
            return false;
        p += index + (int) std::strlen (terminator);
        return true;
    }

    /** Whitespace and comments, as the parser skips them between tokens, and processing
        instructions where they are allowed; false for an unterminated comment or instruction,
        or an instruction where it is not allowed. */
    bool skipSpace (Pointer& p, bool instructionsAllowed = false) noexcept
    {
        for (;;)
        {
            p.incrementToEndOfWhitespace();

            if (startsWith (p, "<!--"))
            {
                p += 4;
                if (! skipPast (p, "-->"))
                    return false;
            }
            else if (startsWith (p, "<?"))
            {
                // Past the prolog the parser can loop for ever on one: text after an
                // instruction in an element's content rolls it back to the instruction.
                if (! instructionsAllowed)
                    return false;
                p += 2;
                if (! skipPast (p, "?>"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    /** Moves past one entity at '&': the five built-in ones and well-formed numeric ones only.
        The parser takes any other name up to the next ';' as an entity and parses a name that
        starts with '<' as markup, which would escape the depth count. */
    bool skipEntity (Pointer& p) noexcept
    {
        ++p;
        for (const auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const auto length = (int) std::strlen (name);
            if (p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), length) == 0)
            {
                p += length;
                return true;
            }
        }

        if (*p != '#')
            return false;
        ++p;

        const bool hex = *p == 'x' || *p == 'X';
        if (hex)
            ++p;

        const int maxDigits = hex ? 8 : 12;
        int digits = 0;
        while (hex ? juce::CharacterFunctions::getHexDigitValue (*p) >= 0 : (*p >= '0' && *p <= '9'))
        {
            if (++digits > maxDigits)
                return false;
            ++p;
        }

        if (digits == 0 || *p != ';')
            return false;
        ++p;
        return true;
    }

    /** Moves over characters and entities up to the stop character; false at the end of the
        text or at an entity the walk does not accept. */
    bool skipCharactersUpTo (Pointer& p, juce::juce_wchar stop, bool* sawEntity = nullptr) noexcept
    {
        while (*p != stop)
        {
            if (*p == 0)
                return false;
            if (*p == '&')
            {
                if (! skipEntity (p))
                    return false;
                if (sawEntity != nullptr)
                    *sawEntity = true;
            }
            else
            {
                ++p;
            }
        }
        return true;
    }

    /** An attribute value holding entities, as bytes of the text from its opening quote to
        its closing one. */
    struct EscapedValue
    {
        size_t start = 0, end = 0;
    };

    /** Above this many bytes an escaped value is decoded in pieces (see parseXml). */
    constexpr size_t longEscapedValueBytes = 4096;

    /** Moves past a quoted attribute value at its opening quote, noting it in longValues when
        it holds an entity and is long. */
    bool skipQuoted (Pointer& p, const char* text, std::vector<EscapedValue>* longValues)
    {
        const auto quote = *p;
        const auto* start = p.getAddress();
        ++p;
        bool escaped = false;
        if (! skipCharactersUpTo (p, quote, &escaped))
            return false;
        ++p;
        const auto* end = p.getAddress();
        if (longValues != nullptr && escaped && (size_t) (end - start) > longEscapedValueBytes)
            longValues->push_back ({ (size_t) (start - text), (size_t) (end - text) });
        return true;
    }

    enum class TagEnd
    {
        empty, // "/>"
        open, // ">": content and a closing tag follow
        malformed
    };

    /** Moves past a start tag at its '<', counting its attributes. */
    TagEnd skipStartTag (Pointer& p, int& attributes, const char* text, std::vector<EscapedValue>* longValues)
    {
        ++p;
        if (! isNameChar (*p) && ! skipSpace (p))
            return TagEnd::malformed;
        if (! isNameChar (*p))
            return TagEnd::malformed;
        while (isNameChar (*p))
            ++p;

        for (;;)
        {
            if (! skipSpace (p))
                return TagEnd::malformed;

            if (*p == '/' && p[1] == '>')
            {
                p += 2;
                return TagEnd::empty;
            }

            if (*p == '>')
            {
                ++p;
                return TagEnd::open;
            }

            if (! isNameChar (*p))
                return TagEnd::malformed;
            while (isNameChar (*p))
                ++p;

            if (! skipSpace (p) || *p != '=')
                return TagEnd::malformed;
            ++p;

            if (! skipSpace (p) || (*p != '"' && *p != '\'') || ! skipQuoted (p, text, longValues))
                return TagEnd::malformed;
            ++attributes;
        }
    }
} // namespace

juce::Result checkJson (const juce::String& text, Limits limits)
{
    if (auto size = checkSize ((juce::int64) text.getNumBytesAsUTF8(), limits); size.failed())
        return size;

    // Brackets and quotes are ASCII and never part of a multi-byte character, so bytes will do.
    int depth = 0;
    char quote = 0;
    for (const auto* s = text.toRawUTF8(); *s != 0; ++s)
    {
        const char c = *s;
        if (quote != 0)
        {
            if (c == '\\')
            {
                if (s[1] == 0)
                    break;
                ++s;
            }
            else if (c == quote)
            {
                quote = 0;
            }
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '{' || c == '[')
        {
            if (++depth > limits.maxDepth)
                return tooDeep (limits);
        }
        else if ((c == '}' || c == ']') && depth > 0)
        {
            --depth;
        }
    }
    return juce::Result::ok();
}

namespace
{
juce::Result walkXml (const juce::String& text, Limits limits, std::vector<EscapedValue>* longValues)
{
    if (auto size = checkSize ((juce::int64) text.getNumBytesAsUTF8(), limits); size.failed())
        return size;

    auto p = text.getCharPointer();
    if (! skipSpace (p, true))
        return notWellFormed ("unterminated comment or processing instruction");
    if (startsWith (p, "<!"))
        return juce::Result::fail ("declares a document type, which is not accepted");
    if (*p != '<')
        return juce::Result::fail ("not XML: no root element");

    int depth = 0;
    int attributes = 0;
    for (;;)
    {
        // At the '<' of a start tag.
        const auto end = skipStartTag (p, attributes, text.toRawUTF8(), longValues);
        if (end == TagEnd::malformed)
            return notWellFormed ("bad tag");
        if (attributes > limits.maxAttributes)
            return juce::Result::fail ("more than " + juce::String (limits.maxAttributes) + " attributes");

        // An empty element is a level of the tree too, though the parser does not recurse for it.
        if (depth + 1 > limits.maxDepth)
            return tooDeep (limits);
        if (end == TagEnd::open)
            ++depth;
        if (depth == 0)
            return juce::Result::ok(); // an empty root element

        // The content of the innermost open element, up to the next start tag.
        for (;;)
        {
            if (! skipSpace (p))
                return notWellFormed ("unterminated comment, or processing instruction in content");
            if (*p == 0)
                return notWellFormed ("unmatched tags");

            if (*p != '<')
            {
                if (! skipCharactersUpTo (p, '<'))
                    return notWellFormed ("unmatched tags or unknown entity");
                continue;
            }

            if (p[1] == '/')
            {
                if (! skipPast (p, ">"))
                    return notWellFormed ("unterminated closing tag");
                if (--depth == 0)
                    return juce::Result::ok();
                continue;
            }

            if (startsWith (p, "<![CDATA["))
            {
                p += 9;
                if (! skipPast (p, "]]>"))
                    return notWellFormed ("unterminated character data");
                continue;
            }

            break;
        }
    }
}

/** One long escaped value decoded in pieces of a few kilobytes, each cut at an ASCII character
    outside any entity and read by the framework's own parser, so the result is exactly what it
    would give for the whole value, in time linear in its length. */
juce::String decodeEscapedValue (const char* quoted, size_t bytes)
{
    const auto quote = quoted[0];
    const auto* value = quoted + 1;
    const auto length = bytes - 2;

    juce::StringArray pieces;
    size_t pieceStart = 0;
    bool inEntity = false;
    for (size_t i = 0; i <= length; ++i)
    {
        const bool atEnd = i == length;
        const auto c = atEnd ? 0 : (unsigned char) value[i];
        const bool cutHere = atEnd || (! inEntity && c < 0x80 && i - pieceStart >= longEscapedValueBytes);
        if (cutHere && i > pieceStart)
        {
            juce::String piece ("<v v=");
            piece << juce::String::charToString ((juce::juce_wchar) quote)
                  << juce::String::fromUTF8 (value + pieceStart, (int) (i - pieceStart))
                  << juce::String::charToString ((juce::juce_wchar) quote) << "/>";
            juce::XmlDocument document (piece);
            const auto element = document.getDocumentElement();
            pieces.add (element != nullptr ? element->getStringAttribute ("v") : juce::String());
            pieceStart = i;
        }
        if (c == '&')
            inEntity = true;
        else if (c == ';')
            inEntity = false;
    }
    return pieces.joinIntoString ({});
}

void restoreLongValues (juce::XmlElement& element, const juce::String& marker, const juce::StringArray& values)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto& value = element.getAttributeValue (i);
        if (value.startsWith (marker))
        {
            const auto index = value.substring (marker.length()).getIntValue();
            if (juce::isPositiveAndBelow (index, values.size()))
                element.setAttribute (element.getAttributeName (i), values[index]);
        }
    }
    for (auto* child : element.getChildIterator())
        restoreLongValues (*child, marker, values);
}
} // namespace

juce::Result checkXml (const juce::String& text, Limits limits)
{
    return walkXml (text, limits, nullptr);
}

juce::Result parseJson (const juce::String& text, juce::var& result, Limits limits)
{
    if (auto check = checkJson (text, limits); check.failed())
        return check;

    juce::var parsed;
    if (auto parse = juce::JSON::parse (text, parsed); parse.failed())
        return parse;

    result = std::move (parsed);
    return juce::Result::ok();
}

juce::Result parseXml (const juce::String& text, std::unique_ptr<juce::XmlElement>& result, Limits limits)
{
    std::vector<EscapedValue> longValues;
    if (auto check = walkXml (text, limits, &longValues); check.failed())
        return check;

    // The framework decodes an attribute's entities into a string it copies whole for each one,
    // so a long escaped value (a damaged project's) would cost its length times its entities:
    // such values are decoded here and stand in the parsed text as numbered markers.
    auto toParse = text;
    juce::StringArray decoded;
    const auto marker = "korvane-long-value-" + juce::Uuid().toString() + "-";
    if (! longValues.empty())
    {
        const auto* utf8 = text.toRawUTF8();
        juce::MemoryOutputStream withMarkers;
        size_t copied = 0;
        for (const auto& v : longValues)
        {
            withMarkers.write (utf8 + copied, v.start - copied);
            withMarkers << "\"" << marker << juce::String (decoded.size()) << "\"";
            decoded.add (decodeEscapedValue (utf8 + v.start, v.end - v.start));
            copied = v.end;
        }
        withMarkers.write (utf8 + copied, std::strlen (utf8 + copied));
        toParse = withMarkers.toUTF8();
    }

    juce::XmlDocument document (toParse);
    auto parsed = document.getDocumentElement();
    if (parsed == nullptr || document.getLastParseError().isNotEmpty())
        return juce::Result::fail ("not well-formed XML (" + document.getLastParseError() + ")");
    if (! decoded.isEmpty())
        restoreLongValues (*parsed, marker, decoded);

    result = std::move (parsed);
    return juce::Result::ok();
}

juce::Result readFile (const juce::File& file, juce::String& text, Limits limits)
{
    if (! file.existsAsFile())
        return juce::Result::fail (file.getFullPathName() + ": no such file");

    // A pipe or a device in a file's place would block the reader until someone writes to it.
    if (! readFileIdentity (file).isRegularFile)
        return juce::Result::fail (file.getFullPathName() + ": not a regular file");

    if (auto size = checkSize (file.getSize(), limits); size.failed())
        return inFile (file, size);

    text = file.loadFileAsString();
    return juce::Result::ok();
}

juce::Result parseJsonFile (const juce::File& file, juce::var& result, Limits limits)
{
    juce::String text;
    if (auto read = readFile (file, text, limits); read.failed())
        return read;
    return inFile (file, parseJson (text, result, limits));
}

juce::Result parseXmlFile (const juce::File& file, std::unique_ptr<juce::XmlElement>& result, Limits limits)
{
    juce::String text;
    if (auto read = readFile (file, text, limits); read.failed())
        return read;
    return inFile (file, parseXml (text, result, limits));
}
} // namespace UntrustedText
