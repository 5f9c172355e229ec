#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** Texts that nest far deeper than any file or state block of ours, as an attacker or a broken
    writer could leave them. */
namespace DeepText
{
/** The part, the given number of times (built in one buffer: appending to a juce::String one
    piece at a time walks the whole string every time). */
inline juce::String repeated (const juce::String& part, int times)
{
    std::string s;
    const auto piece = part.toStdString();
    s.reserve (piece.size() * (size_t) times);
    for (int i = 0; i < times; ++i)
        s += piece;
    return juce::String::fromUTF8 (s.data(), (int) s.size());
}

/** Arrays nested to the given depth: "[[[…]]]". */
inline juce::String json (int depth) { return repeated ("[", depth) + repeated ("]", depth); }

/** An object whose one key holds arrays nested to the given depth. */
inline juce::String jsonObject (int depth) { return "{\"k\": " + json (depth) + "}"; }

/** Elements nested to the given depth: "<a><a>…</a></a>". */
inline juce::String xml (int depth) { return repeated ("<a>", depth) + repeated ("</a>", depth); }

/** The depth at which the framework's unguarded parsers exhaust a thread's stack. */
constexpr int crashingDepth = 100000;
} // namespace DeepText
