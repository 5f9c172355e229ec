/*
 * Checks where the program's data lives on disk and which calls create something there. The
 * fixture points the data root at a temporary folder, so path lookups, folder creation and the
 * clearing of stored graph layouts can be tested on real files. Layouts are held in two places, a
 * settings file and a state tree, and the clearing tests look at both. The last test works without
 * the fixture, because it exercises the root lookup itself through environment variables.
 */
#include "core/DataFolders.h"
#include "platform/CommonDataRoot.h"
#include "support/DeepText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
struct DataFolders : ::testing::Test
{
    // Must be declared before root, which takes its folder: members are constructed in this order
    // and destroyed in reverse, so the folder outlives the override.
    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };

    juce::File company() const { return temp.folder.getChildFile ("Korvane"); }
    juce::File product() const { return company().getChildFile ("product/KORVANE_LIMITER"); }
};
} // namespace

TEST_F (DataFolders, PathsAreBuiltBelowTheRootWithoutCreatingAnything)
{
    EXPECT_EQ (getCompanyDataFolder(), company());
    EXPECT_EQ (getProductDataFolder(), product());
    EXPECT_EQ (getSharedPresetRoot(), company().getChildFile ("shared/preset/Limiter"));
    // One check at the top is enough, since none of the three paths could have been created
    // without this folder.
    EXPECT_FALSE (company().exists());
}

TEST_F (DataFolders, EnsureStateFolderCreatesTheChainOnly)
{
    ensureStateFolder();

    EXPECT_TRUE (product().getChildFile ("state").isDirectory());
    EXPECT_FALSE (product().getChildFile ("data").exists());
    EXPECT_FALSE (company().getChildFile ("shared").exists());

    // Existing content is left alone.
    const auto marker = product().getChildFile ("state/keep.txt");
    ASSERT_TRUE (marker.replaceWithText ("x"));
    ensureStateFolder();
    EXPECT_EQ (marker.loadFileAsString(), "x");
}

TEST_F (DataFolders, SettingsFileLivesInTheStateFolder)
{
    const auto file = getGraphLayoutSettingsFile();
    EXPECT_EQ (file, product().getChildFile ("state/graph_layout.settings"));
    // Unlike the plain path lookups above, asking for the settings file creates its parent folder,
    // though not the file itself.
    EXPECT_TRUE (file.getParentDirectory().isDirectory());
    EXPECT_FALSE (file.exists());

    const auto options = makeSettingsFileOptions();
    EXPECT_EQ (options.applicationName, "YSRALimiterBeta");
    EXPECT_EQ (options.filenameSuffix, ".settings");
    EXPECT_EQ (options.folderName, product().getChildFile ("state").getFullPathName());
    // A positive delay lets PropertiesFile save itself this long after a change, so code that
    // needs the values on disk at once has to call save().
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_FALSE (options.commonToAllUsers);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_EQ (options.processLock, nullptr);
}

TEST_F (DataFolders, ClearingGraphLayoutsKeepsOtherKeys)
{
    {
        // The block ends this object before the clearing runs. PropertiesFile keeps its values in
        // memory, so one still alive would not notice the change on disk.
        juce::PropertiesFile settings (getGraphLayoutSettingsFile(), makeSettingsFileOptions());
        settings.setValue ("graph_layout_full", "<full/>");
        settings.setValue ("graph_layout_split", "<split/>");
        settings.setValue ("new_instance_layout", 1);
        ASSERT_TRUE (settings.save());
    }

    juce::ValueTree state ("Parameters");
    state.setProperty ("graph_layout_full", "<mine/>", nullptr);
    state.setProperty ("graph_layout_split", "<mine/>", nullptr);
    state.setProperty ("other", 3, nullptr);

    clearStoredGraphLayouts (state);

    EXPECT_FALSE (state.hasProperty ("graph_layout_full"));
    EXPECT_FALSE (state.hasProperty ("graph_layout_split"));
    EXPECT_TRUE (state.hasProperty ("other"));

    // A new object is needed here, because it loads the file as the clearing left it.
    juce::PropertiesFile settings (getGraphLayoutSettingsFile(), makeSettingsFileOptions());
    EXPECT_FALSE (settings.containsKey ("graph_layout_full"));
    EXPECT_FALSE (settings.containsKey ("graph_layout_split"));
    EXPECT_EQ (settings.getIntValue ("new_instance_layout"), 1);
}

// Guards against a deeply nested settings file exhausting the stack in the XML parser, and
// against it being saved over: it is set aside whole, beside the fresh file.
TEST_F (DataFolders, DeeplyNestedSettingsFileIsSetAsideUnread)
{
    const auto text = "<PROPERTIES><VALUE name=\"graph_layout_full\">" + DeepText::xml (DeepText::crashingDepth) + "</VALUE></PROPERTIES>";
    const auto file = getGraphLayoutSettingsFile();
    ASSERT_TRUE (file.replaceWithText (text));

    juce::ValueTree state ("Parameters");
    state.setProperty ("graph_layout_full", "<mine/>", nullptr);
    clearStoredGraphLayouts (state);

    // The state loses its layout even though the settings file could not be used, so one damaged
    // file does not stop the other half of the clearing.
    EXPECT_FALSE (state.hasProperty ("graph_layout_full"));
    const auto copies = file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "graph_layout.settings.*.damaged");
    ASSERT_EQ (copies.size(), 1);
    EXPECT_EQ (copies[0].loadFileAsString(), text);
    EXPECT_FALSE (file.exists()) << "nothing to store: no new file is written";
    // No lock file may stay beside the settings once the clearing has returned.
    EXPECT_FALSE (file.getSiblingFile ("graph_layout.settings.lock").exists());
}

TEST_F (DataFolders, ClearingWithoutStoredLayoutsWritesNothing)
{
    juce::ValueTree state ("Parameters");
    clearStoredGraphLayouts (state);
    // The lookup creates the folder but not the file, so a file found here could only come from
    // the clearing.
    EXPECT_FALSE (getGraphLayoutSettingsFile().exists());
}

TEST (DataRoot, UsesXdgDataHomeThenHomeAndRefusesRelativeValues)
{
    const auto oldXdg = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto oldHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    // Called once at the end. The checks before it use EXPECT, not ASSERT, so a failure does not
    // return early and leave changed variables to later tests in the same process.
    const auto restore = [&]
    {
        ::setenv ("XDG_DATA_HOME", oldXdg.toRawUTF8(), 1);
        // An unset variable was read as an empty string, so it is removed again instead of being
        // left set but empty.
        if (oldXdg.isEmpty())
            ::unsetenv ("XDG_DATA_HOME");
        ::setenv ("HOME", oldHome.toRawUTF8(), 1);
    };

    ::setenv ("XDG_DATA_HOME", "/tmp/xdg-data", 1);
    ::setenv ("HOME", "/tmp/home-dir", 1);
    EXPECT_EQ (getCommonDataRoot(), juce::File ("/tmp/xdg-data"));

    ::setenv ("XDG_DATA_HOME", "relative/dir", 1);
    // A relative XDG_DATA_HOME is ignored, not resolved against the working folder, and the lookup
    // falls back to .local/share below HOME.
    EXPECT_EQ (getCommonDataRoot(), juce::File ("/tmp/home-dir/.local/share"));

    // Guards against writing relative to the working folder when no root exists.
    ::unsetenv ("XDG_DATA_HOME");
    ::unsetenv ("HOME");
    EXPECT_EQ (getCommonDataRoot(), juce::File());
    // The empty root has to carry through to the paths derived from it, or they would name
    // something relative.
    EXPECT_EQ (getCompanyDataFolder(), juce::File());
    EXPECT_EQ (getGraphLayoutSettingsFile(), juce::File());
    ensureStateFolder(); // must not create anything anywhere
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("Korvane").exists());

    restore();
}
