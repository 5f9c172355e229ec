#include "support/IncludeLayers.h"

namespace
{
juce::String folderOf (const juce::File& file, const juce::File& root)
{
    return file.getParentDirectory().getRelativePathFrom (root).replaceCharacter ('\\', '/');
}

bool isUnder (const juce::File& file, const juce::File& root)
{
    return file.isAChildOf (root);
}

// The path of a `#include "…"` or `#include <…>` line, or empty. Angle brackets count too:
// source/ is on the include path, so <processor/…> reaches the same file.
juce::String includedPath (const juce::String& line)
{
    const auto trimmed = line.trimStart();
    if (! trimmed.startsWithChar ('#'))
        return {};

    const auto directive = trimmed.substring (1).trimStart();
    if (! directive.startsWith ("include"))
        return {};

    const auto rest = directive.substring (7).trimStart();
    if (rest.startsWithChar ('"'))
        return rest.substring (1).upToFirstOccurrenceOf ("\"", false, false);
    if (rest.startsWithChar ('<'))
        return rest.substring (1).upToFirstOccurrenceOf (">", false, false);
    return {};
}
} // namespace

IncludeLayers IncludeLayers::fromOrderLine (const juce::String& line)
{
    IncludeLayers layers;
    auto rank = 0;
    for (const auto& layer : juce::StringArray::fromTokens (line, "<", {}))
    {
        auto any = false;
        for (auto folder : juce::StringArray::fromTokens (layer, "=", {}))
        {
            folder = folder.removeCharacters ("`").trim();
            if (folder.isEmpty())
                continue;
            layers.folders.add (folder);
            layers.ranks.add (rank);
            any = true;
        }
        if (any)
            ++rank;
    }
    return layers;
}

IncludeLayers IncludeLayers::fromReadme (const juce::File& readme)
{
    juce::StringArray lines;
    readme.readLines (lines);

    auto inLayout = false;
    for (const auto& line : lines)
    {
        if (line.startsWith ("## "))
            inLayout = line.trim() == "## Layout";
        else if (inLayout && line.contains (" < "))
            return fromOrderLine (line);
    }
    return {};
}

int IncludeLayers::rankOf (const juce::String& folder) const
{
    auto best = -1, bestLength = -1;
    for (int i = 0; i < folders.size(); ++i)
    {
        const auto& f = folders[i];
        const auto fits = folder == f || folder.startsWith (f + "/");
        if (fits && f.length() > bestLength)
        {
            best = ranks[i];
            bestLength = f.length();
        }
    }
    return best;
}

std::vector<IncludeLayers::Finding> IncludeLayers::check (const juce::File& sourceRoot) const
{
    std::vector<Finding> findings;

    auto files = sourceRoot.findChildFiles (juce::File::findFiles, true, "*.h;*.hpp;*.cpp;*.inl");
    files.sort();

    for (const auto& file : files)
    {
        const auto relative = file.getRelativePathFrom (sourceRoot).replaceCharacter ('\\', '/');
        const auto folder = folderOf (file, sourceRoot);
        const auto ownRank = rankOf (folder);
        if (ownRank < 0)
        {
            findings.push_back ({ relative, 0, "folder \"" + folder + "\" is not in the layer order" });
            continue;
        }

        juce::StringArray lines;
        file.readLines (lines);
        for (int i = 0; i < lines.size(); ++i)
        {
            const auto path = includedPath (lines[i]);
            if (path.isEmpty())
                continue;

            auto target = file.getParentDirectory().getChildFile (path);
            if (! target.existsAsFile())
                target = sourceRoot.getChildFile (path);
            if (! target.existsAsFile() || ! isUnder (target, sourceRoot))
                continue; // a framework or generated header

            const auto targetFolder = folderOf (target, sourceRoot);
            const auto targetRank = rankOf (targetFolder);
            if (targetRank > ownRank || targetRank < 0)
                findings.push_back ({ relative, i + 1,
                    "includes \"" + path + "\" from " + (targetRank < 0 ? "unlisted folder" : "higher layer") + " \""
                        + targetFolder + "\" (own layer: \"" + folder + "\")" });
        }
    }
    return findings;
}
