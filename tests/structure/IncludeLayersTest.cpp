/*
 * Checks that includes don't point from a lower folder layer to a higher one. An order line gives
 * each listed folder a rank, rising from left to right, and check goes through a source tree and
 * returns findings with file, line and message. The first two tests use the project's own README
 * and the first its source folder too; the others use made-up orders and small temporary trees, so
 * ranking and the reading of directives are tested apart from the real code.
 */
#include "support/IncludeLayers.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace
{
// Supplied by the build; it must be the folder that holds both README.md and source.
const juce::File sourceDir { KORVANE_SOURCE_DIR };

IncludeLayers readmeLayers()
{
    return IncludeLayers::fromReadme (sourceDir.getChildFile ("README.md"));
}

// Parent folders are made as needed. A failed write ends only this helper, not the calling test.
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
    // An unlisted folder has rank -1, so these two show that both folders are in the README's
    // order before their ranks are compared.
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
            // Equal rank is allowed here: a panel may share the editor's layer but not stand above
            // it.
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
    // engine/limiters isn't listed and takes engine's layer; the relative path leads from there to
    // ui/editor.
    writeFile (root, "engine/limiters/Fast.cpp", "// a comment\n#include \"../../ui/editor/Editor.h\"\n");
    // BinaryData.h and the JUCE header aren't in the tree and are passed over; engine/Gain.h is
    // reported although it stands in angle brackets.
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
    // Ranks count from 0. ui/foundation falls back to ui, and ui/editor/panels to ui/editor. Whole
    // folder names are matched: ui/editorial gets ui's 0 rather than ui/editor's 2, and processors
    // matches nothing and gives -1.
    const auto layers = IncludeLayers::fromOrderLine ("`ui` < `processor` < `ui/editor`");
    EXPECT_EQ (layers.rankOf ("ui/foundation"), 0);
    EXPECT_EQ (layers.rankOf ("ui/editor"), 2);
    EXPECT_EQ (layers.rankOf ("ui/editor/panels"), 2);
    EXPECT_EQ (layers.rankOf ("ui/editorial"), 0);
    EXPECT_EQ (layers.rankOf ("processors"), -1);
    EXPECT_EQ (layers.rankOf (""), -1);
}

// Guards against includes the compiler reads but a plain line reader misses (a comment or a
// line splice inside the directive, a macro, the `%:` digraph, a header with another extension,
// a path out of the source folder), and against reporting includes the compiler never reads.
TEST (IncludeLayers, ReadsIncludesAsTheCompilerDoes)
{
    struct Case
    {
        const char* name;
        const char* file;
        const char* text;
        int line; // of the one finding expected; 0 for none
    };
    const Case cases[] = {
        { "tabs", "engine/X.cpp", "\t#\tinclude\t\"processor/P.h\"\n", 1 },
        { "comment after the path", "engine/X.cpp", "\n#include \"processor/P.h\" // why\n", 2 },
        { "comment before the path", "engine/X.cpp", "#include /* why */ \"processor/P.h\"\n", 1 },
        { "comment before the hash", "engine/X.cpp", "/* why */ #include \"processor/P.h\"\n", 1 },
        { "comment over two lines", "engine/X.cpp", "#include /* one\ntwo */ \"processor/P.h\"\n", 1 },
        { "spliced path", "engine/X.cpp", "int a;\n#include \\\n\"processor/P.h\"\n", 2 },
        { "spliced directive", "engine/X.cpp", "#inc\\\r\nlude <processor/P.h>\n", 1 },
        { "digraph", "engine/X.cpp", "%:include \"processor/P.h\"\n", 1 },
        { "no space", "engine/X.cpp", "#include<processor/P.h>\n", 1 },
        { "relative", "engine/X.cpp", "#include \"./../processor/P.h\"\n", 1 },
        { "through the source folder's name", "engine/X.cpp", "#include \"../../source/processor/P.h\"\n", 1 },
        { "macro", "engine/X.cpp", "#define HEADER \"processor/P.h\"\n#include HEADER\n", 2 },
        { "out of the source folder", "engine/X.cpp", "#include \"../../tests/T.h\"\n", 1 },
        { "parent of listed folders", "engine/X.cpp", "#include \"ui/U.h\"\n", 1 },
        { "other extension", "engine/X.ipp", "#include \"processor/P.h\"\n", 1 },
        { "included file of any extension", "engine/Table.def", "#include \"processor/P.h\"\n", 1 },
        { "after a digit separator", "engine/X.cpp", "int n = 1'000;\n#include \"processor/P.h\"\n", 2 },
        { "block comment", "engine/X.cpp", "/*\n#include \"processor/P.h\"\n*/\n", 0 },
        { "line comment", "engine/X.cpp", "// #include \"processor/P.h\"\n", 0 },
        { "string", "engine/X.cpp", "auto s = \"/*\";\nauto t = '\"';\n#include \"engine/E.h\"\n// */ #include \"processor/P.h\"\n", 0 },
        { "raw string", "engine/X.cpp", "auto s = R\"x(\n#include \"processor/P.h\"\n)x\";\n", 0 },
        { "if 0", "engine/X.cpp", "#if 0\n#if 1\n#include \"processor/P.h\"\n#endif\n#else\n#include \"engine/E.h\"\n#endif\n", 0 },
        { "else of if 1", "engine/X.cpp", "#if 1\n#include \"engine/E.h\"\n#else\n#include <processor/P.h>\n#endif\n", 0 },
        { "own and lower layers", "engine/X.cpp", "#include \"E.h\"\n#include \"analysis/A.h\"\n#include <core/C.h>\n#include <vector>\n", 0 },
        { "a file that is not source", "engine/notes.txt", "#include \"processor/P.h\"\n", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder temp;
        // The tree sits in a folder named source so that ../../source/processor/P.h leads back
        // into it, while ../../tests/T.h leads out.
        const auto root = temp.folder.getChildFile ("source");
        for (const auto* header : { "processor/P.h", "engine/E.h", "analysis/A.h", "core/C.h", "ui/U.h" })
            writeFile (root, header, "#pragma once\n");
        writeFile (temp.folder, "tests/T.h", "#pragma once\n");
        writeFile (root, c.file, c.text);
        // The .def file gets a source file that includes it; notes.txt has no such includer and
        // must give no finding.
        if (juce::String (c.file).endsWith (".def"))
            writeFile (root, "engine/Table.cpp", "#include \"Table.def\"\n");

        const auto layers = IncludeLayers::fromOrderLine ("`core` < `engine` = `analysis` < `processor`");
        std::vector<int> lines;
        // Other files are left out, as ui/U.h stands in an unlisted folder and gives a finding of
        // its own.
        for (const auto& f : layers.check (root))
            if (f.file == c.file)
                lines.push_back (f.line);

        // Comparing whole lists also catches an include reported twice.
        EXPECT_EQ (lines, c.line == 0 ? std::vector<int> {} : std::vector<int> { c.line });
    }
}
