/*
 * Turns a one-line layer order into ranked folders and checks the includes of a source tree
 * against it. Parsing fills two parallel arrays, a folder and its rank under the same index.
 * rankOf looks a folder up in them, and check compares the rank of an including file's folder with
 * the rank of the folder its include reaches. The list of files to read can grow during the check,
 * so the findings are sorted at the end.
 */
#include "support/IncludeLayers.h"

#include "support/IncludeDirectives.h"

#include <algorithm>

namespace
{
// Slashes are made uniform because rankOf compares the result as text with folders written
// "ui/editor".
juce::String folderOf (const juce::File& file, const juce::File& root)
{
    return file.getParentDirectory().getRelativePathFrom (root).replaceCharacter ('\\', '/');
}

bool isUnder (const juce::File& file, const juce::File& root)
{
    return file.isAChildOf (root);
}

// Files of every kind the compiler reads, and any other file an include reaches.
const char* const sourcePatterns = "*.h;*.hh;*.hpp;*.hxx;*.h++;*.inl;*.inc;*.ipp;*.tpp;*.txx;*.c;*.cc;*.cpp;*.cxx;*.c++;*.m;*.mm";
} // namespace

IncludeLayers IncludeLayers::fromOrderLine (const juce::String& line)
{
    IncludeLayers layers;
    auto rank = 0;
    // "`platform` < `core` < `engine` = `analysis`" gives the ranks 0, 1, 2, 2: "<" starts a new
    // rank and "=" shares one.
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
        // A segment without a folder uses up no rank, so "`a` < < `b`" still gives 0 and 1.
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
        // The next "## " heading ends the section; a "### " heading does not match and stays
        // inside it.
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
        // The added slash keeps a listed "ui" from matching "uikit".
        const auto fits = folder == f || folder.startsWith (f + "/");
        // With "ui" and "ui/editor" both listed, "ui/editor/panels" takes the rank of "ui/editor".
        // For a folder listed twice the first entry wins, as equal lengths do not replace it.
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

    auto files = sourceRoot.findChildFiles (juce::File::findFiles, true, sourcePatterns);
    files.sort();

    // An index with the size read again each round also reaches files added below; iterators would
    // not survive the array growing.
    for (int f = 0; f < files.size(); ++f)
    {
        const auto file = files[f];
        const auto relative = file.getRelativePathFrom (sourceRoot).replaceCharacter ('\\', '/');
        const auto folder = folderOf (file, sourceRoot);
        const auto ownRank = rankOf (folder);
        if (ownRank < 0)
        {
            // Without a rank of its own the file has nothing to compare with, so its includes are
            // not read.
            findings.push_back ({ relative, 0, "folder \"" + folder + "\" is not in the layer order" });
            continue;
        }

        for (const auto& include : readIncludeDirectives (file.loadFileAsString()))
        {
            if (include.path.isEmpty())
            {
                findings.push_back ({ relative, include.line, "includes " + include.operand + ", which names no path to check" });
                continue;
            }

            // The compiler looks beside the including file only for a quoted path.
            auto target = include.angled ? juce::File() : file.getParentDirectory().getChildFile (include.path);
            if (! include.angled && target.existsAsFile() && ! isUnder (target, sourceRoot))
            {
                findings.push_back ({ relative, include.line, "includes \"" + include.path + "\" from outside the source folder" });
                continue;
            }
            // An angled include comes here with an empty target, a quoted one when nothing lies
            // beside the including file.
            if (! target.existsAsFile())
                target = sourceRoot.getChildFile (include.path);
            if (! target.existsAsFile() || ! isUnder (target, sourceRoot))
                continue; // a framework or generated header

            // The membership test also ends the loop: two headers that include each other are each
            // read once.
            if (! files.contains (target))
                files.add (target); // read it too, whatever its extension

            const auto targetFolder = folderOf (target, sourceRoot);
            const auto targetRank = rankOf (targetFolder);
            // Equal ranks pass. An unlisted target has rank -1, which is never above ownRank, so
            // it needs its own test.
            if (targetRank > ownRank || targetRank < 0)
                findings.push_back ({ relative, include.line,
                    "includes \"" + include.path + "\" from " + (targetRank < 0 ? "unlisted folder" : "higher layer") + " \""
                        + targetFolder + "\" (own layer: \"" + folder + "\")" });
        }
    }

    std::stable_sort (findings.begin(), findings.end(), [] (const Finding& a, const Finding& b)
        { return a.file != b.file ? a.file < b.file : a.line < b.line; });
    return findings;
}
