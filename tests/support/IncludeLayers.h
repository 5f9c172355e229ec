#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The source folders in layers, lowest first, as the README's Layout section writes them:
    "`platform` < `core` < `engine` = `analysis` < …". A file may include its own layer and
    those below it. */
class IncludeLayers
{
public:
    /** Parses one order line; folders are paths below source/ ("ui/editor"). */
    static IncludeLayers fromOrderLine (const juce::String& line);

    /** The first line after "## Layout" in a README that holds a " < ". Empty when none does. */
    static IncludeLayers fromReadme (const juce::File& readme);

    /** The layer of a folder below source/ (its longest listed prefix), or -1 when none fits. */
    int rankOf (const juce::String& folder) const;

    bool isEmpty() const noexcept { return folders.isEmpty(); }
    const juce::StringArray& getFolders() const noexcept { return folders; }

    struct Finding
    {
        juce::String file; // relative to the source root
        int line = 0; // 1-based; 0 when the finding is about the file's folder
        juce::String message;
    };

    /** Every include under a source root that reaches a higher layer, an unlisted folder or a
        file outside the root, every include through a macro, and every file in a folder the order
        does not list. A quoted path resolves against the including file's folder first, then
        against the root, an angled one against the root only; includes that resolve to nothing
        are not ours. Files an include reaches are read whatever their extension. */
    std::vector<Finding> check (const juce::File& sourceRoot) const;

private:
    juce::StringArray folders;
    juce::Array<int> ranks;
};
