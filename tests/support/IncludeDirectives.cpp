#include "support/IncludeDirectives.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <utility>

namespace
{
bool isIdentifierChar (char c)
{
    return std::isalnum ((unsigned char) c) != 0 || c == '_';
}

// One line as the preprocessor sees it: comments blanked, spliced lines joined, string and
// character literals kept; `line` is the 1-based physical line where it starts.
struct LogicalLine
{
    int line = 1;
    std::string text;
};

// Splits a file the way the compiler does before it reads directives, so that neither a comment
// nor a backslash-newline can hide an include, and a commented-out include is not read.
class LineSplitter
{
public:
    explicit LineSplitter (std::string source)
        : text (std::move (source))
    {
        text.erase (std::remove (text.begin(), text.end(), '\r'), text.end());
    }

    std::vector<LogicalLine> split()
    {
        while ((i = skipSplices (i)) < text.size())
        {
            const auto c = text[i];
            if (c == '\n')
            {
                ++physical;
                ++i;
                endLine();
            }
            else if (c == '/' && at (skipSplices (i + 1)) == '/')
                skipLineComment();
            else if (c == '/' && at (skipSplices (i + 1)) == '*')
                skipBlockComment();
            else if (c == '"' || c == '\'')
                readLiteral (c);
            else
            {
                out += c;
                ++i;
            }
        }
        endLine();
        return lines;
    }

private:
    char at (size_t k) const { return k < text.size() ? text[k] : '\0'; }

    // A backslash before a newline joins the two lines, wherever it stands.
    size_t skipSplices (size_t k)
    {
        while (at (k) == '\\' && at (k + 1) == '\n')
        {
            k += 2;
            ++physical;
        }
        return k;
    }

    void endLine()
    {
        lines.push_back ({ lineStart, out });
        out.clear();
        lineStart = physical;
    }

    void skipLineComment()
    {
        while (i < text.size() && text[i] != '\n')
            i = skipSplices (i + 1);
        out += ' ';
    }

    void skipBlockComment()
    {
        i = skipSplices (i + 1) + 1;
        while ((i = skipSplices (i)) < text.size())
        {
            if (text[i] == '*' && at (skipSplices (i + 1)) == '/')
            {
                i = skipSplices (i + 1) + 1;
                break;
            }
            if (text[i] == '\n')
                ++physical;
            ++i;
        }
        out += ' ';
    }

    void readLiteral (char quote)
    {
        // The token before the quote: an R prefix opens a raw string, a number makes the
        // apostrophe a digit separator.
        auto start = i;
        while (start > 0 && (isIdentifierChar (text[start - 1]) || text[start - 1] == '\''))
            --start;
        const auto prefix = text.substr (start, i - start);

        if (quote == '\'' && ! prefix.empty() && std::isdigit ((unsigned char) prefix[0]) != 0)
        {
            out += quote;
            ++i;
            return;
        }

        if (quote == '"' && (prefix == "R" || prefix == "LR" || prefix == "uR" || prefix == "UR" || prefix == "u8R"))
        {
            const auto open = text.find ('(', i);
            const auto close = open == std::string::npos ? std::string::npos
                                                         : text.find (")" + text.substr (i + 1, open - i - 1) + "\"", open);
            const auto end = close == std::string::npos ? text.size() : close + (open - i) + 1;
            physical += (int) std::count (text.begin() + (std::ptrdiff_t) i, text.begin() + (std::ptrdiff_t) end, '\n');
            out += "\"\"";
            i = end;
            return;
        }

        out += quote;
        ++i;
        while ((i = skipSplices (i)) < text.size() && text[i] != quote && text[i] != '\n')
        {
            if (text[i] == '\\')
            {
                out += text[i];
                i = skipSplices (i + 1);
                if (i >= text.size() || text[i] == '\n')
                    break;
            }
            out += text[i];
            ++i;
        }
        if (at (i) == quote)
        {
            out += quote;
            ++i;
        }
    }

    std::string text;
    size_t i = 0;
    int physical = 1;
    int lineStart = 1;
    std::string out;
    std::vector<LogicalLine> lines;
};

struct Directive
{
    juce::String name; // "include", "if", "else", …
    juce::String rest; // what follows the name, trimmed
};

// The directive on a logical line: `#` (or its digraph `%:`) first, then a name.
std::optional<Directive> directiveOf (const std::string& line)
{
    auto k = line.find_first_not_of (" \t\f\v");
    if (k == std::string::npos)
        return std::nullopt;
    if (line[k] == '#')
        k += 1;
    else if (line.compare (k, 2, "%:") == 0)
        k += 2;
    else
        return std::nullopt;

    k = std::min (line.size(), line.find_first_not_of (" \t\f\v", k));
    auto end = k;
    while (end < line.size() && isIdentifierChar (line[end]))
        ++end;
    return Directive { juce::String (line.substr (k, end - k)), juce::String (line.substr (end)).trim() };
}

// Keeps track of `#if 0` blocks, whose includes the compiler never reads.
class DeadBlocks
{
public:
    // Takes the next directive of the file.
    void take (const Directive& d)
    {
        if (d.name == "if" || d.name == "ifdef" || d.name == "ifndef")
        {
            const auto fixed = d.name != "if" ? Fixed::unknown : d.rest == "0" ? Fixed::no
                                                             : d.rest == "1"   ? Fixed::yes
                                                                               : Fixed::unknown;
            frames.push_back ({ fixed, fixed == Fixed::no });
        }
        else if ((d.name == "elif" || d.name == "else") && ! frames.empty())
        {
            auto& f = frames.back();
            f.dead = f.fixed == Fixed::yes;
            f.fixed = f.fixed == Fixed::yes ? Fixed::yes : Fixed::unknown;
        }
        else if (d.name == "endif" && ! frames.empty())
        {
            frames.pop_back();
        }
    }

    // True while the lines after the directives taken so far are not compiled.
    bool skipping() const
    {
        return std::any_of (frames.begin(), frames.end(), [] (const auto& f)
            { return f.dead; });
    }

private:
    enum class Fixed
    {
        no,
        yes,
        unknown
    };
    struct Frame
    {
        Fixed fixed;
        bool dead;
    };
    std::vector<Frame> frames;
};

} // namespace

std::vector<IncludeDirective> readIncludeDirectives (const juce::String& source)
{
    std::vector<IncludeDirective> includes;
    DeadBlocks dead;
    for (const auto& logical : LineSplitter (source.toStdString()).split())
    {
        const auto d = directiveOf (logical.text);
        if (! d.has_value())
            continue;

        const auto wasSkipping = dead.skipping();
        dead.take (*d);
        if (wasSkipping || (d->name != "include" && d->name != "include_next" && d->name != "import"))
            continue;

        IncludeDirective include;
        include.line = logical.line;
        include.operand = d->rest;
        if (d->rest.startsWithChar ('"'))
            include.path = d->rest.substring (1).upToFirstOccurrenceOf ("\"", false, false);
        else if (d->rest.startsWithChar ('<'))
        {
            include.path = d->rest.substring (1).upToFirstOccurrenceOf (">", false, false);
            include.angled = true;
        }
        includes.push_back (include);
    }
    return includes;
}
