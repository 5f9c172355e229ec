#include "support/IncludeLayers.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
const juce::File sourceDir { KORVANE_SOURCE_DIR };

IncludeLayers readmeLayers()
{
    return IncludeLayers::fromReadme (sourceDir.getChildFile ("README.md"));
}

void writeFile (const juce::File& root, const juce::String& path, const juce::String& text)
{
    const auto file = root.getChildFile (path);
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (text));
}
} // namespace

// Guards against a lower layer reaching up (an engine file including the processor, a widget
// including the editor), which the README's order forbids.
TEST (IncludeLayers, NoSourceFileIncludesAFolderAboveItsOwn)
{
    const auto layers = readmeLayers();
    ASSERT_FALSE (layers.isEmpty()) << "README.md has no layer order in its Layout section";

    for (const auto& f : layers.check (sourceDir.getChildFile ("source")))
        ADD_FAILURE() << "source/" << f.file << ":" << f.line << ": " << f.message;
}

TEST (IncludeLayers, OrderKeepsTheEditorAboveWidgetsAndTheDspBelowEveryInterfaceFolder)
{
    const auto layers = readmeLayers();
    ASSERT_FALSE (layers.isEmpty());

    const auto processor = layers.rankOf ("processor");
    const auto editor = layers.rankOf ("ui/editor");
    ASSERT_GE (processor, 0);
    ASSERT_GE (editor, 0);

    for (const auto& folder : layers.getFolders())
    {
        SCOPED_TRACE (folder);
        if (folder.startsWith ("ui/"))
        {
            EXPECT_LT (layers.rankOf ("engine"), layers.rankOf (folder));
            EXPECT_LT (layers.rankOf ("analysis"), layers.rankOf (folder));
        }
        if (folder != "ui/editor" && folder != "ui/theme" && folder != "ui/foundation" && folder.startsWith ("ui/"))
        {
            // Every other interface folder is a panel or window of the editor.
            EXPECT_LT (layers.rankOf ("ui/foundation"), layers.rankOf (folder));
            EXPECT_LT (layers.rankOf ("ui/theme"), layers.rankOf (folder));
            EXPECT_LE (layers.rankOf (folder), editor);
        }
    }
    EXPECT_LT (processor, layers.rankOf ("standalone"));
    EXPECT_LT (layers.rankOf ("core"), processor);
}

TEST (IncludeLayers, UpwardAndUnlistedIncludesAreReportedWithFileAndLine)
{
    TempFolder temp;
    const auto root = temp.folder;
    writeFile (root, "engine/Gain.h", "#pragma once\n");
    writeFile (root, "engine/Gain.cpp", "#include \"engine/Gain.h\"\n#include \"Gain.h\"\n#include <vector>\n"
                                        "#include \"core/Array.h\"\n  #  include \"processor/Proc.h\"\n");
    writeFile (root, "engine/limiters/Fast.cpp", "// a comment\n#include \"../../ui/editor/Editor.h\"\n");
    writeFile (root, "core/Array.h", "#pragma once\n#include \"BinaryData.h\"\n#include <juce_core/juce_core.h>\n#include <engine/Gain.h>\n");
    writeFile (root, "processor/Proc.h", "#include \"engine/Gain.h\"\n");
    writeFile (root, "ui/editor/Editor.h", "#include \"processor/Proc.h\"\n#include \"gadgets/Thing.h\"\n");
    writeFile (root, "gadgets/Thing.h", "#pragma once\n");

    const auto layers = IncludeLayers::fromOrderLine ("`core` < `engine` = `analysis` < `processor` < `ui/editor`");
    const auto findings = layers.check (root);

    std::vector<std::pair<juce::String, int>> where;
    for (const auto& f : findings)
        where.emplace_back (f.file, f.line);

    const std::vector<std::pair<juce::String, int>> expected {
        { "core/Array.h", 4 },
        { "engine/Gain.cpp", 5 },
        { "engine/limiters/Fast.cpp", 2 },
        { "gadgets/Thing.h", 0 },
        { "ui/editor/Editor.h", 2 },
    };
    EXPECT_EQ (where, expected);
    ASSERT_EQ (findings.size(), expected.size());
    EXPECT_TRUE (findings[0].message.contains ("engine/Gain.h"));
    EXPECT_TRUE (findings[1].message.contains ("processor/Proc.h"));
    EXPECT_TRUE (findings[1].message.contains ("higher layer \"processor\""));
    EXPECT_TRUE (findings[3].message.contains ("not in the layer order"));
}

TEST (IncludeLayers, LongestListedFolderDecidesTheLayer)
{
    const auto layers = IncludeLayers::fromOrderLine ("`ui` < `processor` < `ui/editor`");
    EXPECT_EQ (layers.rankOf ("ui/foundation"), 0);
    EXPECT_EQ (layers.rankOf ("ui/editor"), 2);
    EXPECT_EQ (layers.rankOf ("ui/editor/panels"), 2);
    EXPECT_EQ (layers.rankOf ("ui/editorial"), 0);
    EXPECT_EQ (layers.rankOf ("processors"), -1);
    EXPECT_EQ (layers.rankOf (""), -1);
}
