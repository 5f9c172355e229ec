/*
 * Puts preset saving, the deletion log and preset loading under concurrent use. Two writers run
 * saveAndRecord() on one data root, first as two child processes and then as two threads, and
 * checkFolder() with loggedIds() afterwards shows whether anything was lost or left half written.
 * The child processes are this same test program, started with a filter and told their folder and
 * prefix through environment variables. The last test loads presets on its own thread while
 * another processes audio and counts its allocations and locks.
 */
#include "presets/PresetTestSupport.h"

#include "presets/PresetDeletionLog.h"
#include "presets/PresetLoadFlow.h"
#include "presets/PresetScanner.h"
#include "presets/PresetUuid.h"
#include "presets/PresetWriters.h"
#include "presets/PresetXmlFile.h"
#include "support/AllocationCounter.h"
#include "support/LockCounter.h"

#include <atomic>
#include <cstdlib>
#include <thread>

using namespace PresetTest;

namespace
{
// Two writers therefore leave 50 presets of their own and 50 log entries.
constexpr int presetsPerWriter = 25;
const char* const childRootVariable = "KORVANE_PRESET_CHILD_ROOT";
const char* const childPrefixVariable = "KORVANE_PRESET_CHILD_PREFIX";

/** What one instance does: its own presets, one shared name, and a log entry per preset. */
void saveAndRecord (YSRALimiterAudioProcessor& p, const juce::String& prefix)
{
    for (int i = 0; i < presetsPerWriter; ++i)
    {
        const auto own = PresetWriters::writeParameterGroupPresetFile (prefix + "-" + juce::String (i), "SAFETY_COLUMN", {}, p.getParameters());
        EXPECT_TRUE (own.success) << own.errorMessage;
        // Both writers compete for this one name. The result is not asserted here; the folder
        // check later covers whatever files the contest leaves.
        PresetWriters::writeParameterGroupPresetFile ("Shared", "SAFETY_COLUMN", prefix, p.getParameters());
        // Nothing is deleted: the log takes the text as an identifier, so entries read "first-0",
        // "first-1" and so on.
        EXPECT_TRUE (PresetDeletionLog::recordDeletion (prefix + "-" + juce::String (i)));
    }
}

/** Every file of the folder is a whole preset and no temporary is left; the names found. */
juce::StringArray checkFolder (const juce::File& folder)
{
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*.tmp"), 0);
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
    {
        // A leading dot would mark a hidden leftover that the "*.tmp" count above does not catch.
        EXPECT_FALSE (file.getFileName().startsWithChar ('.')) << file.getFileName();
        const auto xml = PresetXmlFile::read (file);
        EXPECT_TRUE (xml.ok()) << file.getFullPathName();
        // An unreadable file is reported above and then left out of the names, as its root cannot
        // be used.
        if (xml.ok())
        {
            EXPECT_TRUE (PresetUuid::isValid (xml.root->getStringAttribute ("preset_uuid")));
            names.add (xml.root->getStringAttribute ("name"));
        }
    }
    return names;
}

} // namespace

// Not a test of its own: the body a child process runs for the two-process test below.
TEST (PresetChildProcess, SavesAndRecordsWhenStartedByTheTwoProcessTest)
{
    // In an ordinary run of the whole suite the variables are absent and this test skips itself.
    const auto* rootText = std::getenv (childRootVariable);
    const auto* prefix = std::getenv (childPrefixVariable);
    if (rootText == nullptr || prefix == nullptr)
        GTEST_SKIP() << "runs only as a child of PresetConcurrencyThreaded.TwoProcessesSaveAndRecordIntoOneTree";

    ScopedDataRootOverride root { juce::File (rootText) };
    auto p = TestHelpers::makeProcessor();
    saveAndRecord (*p, prefix);
}

TEST (PresetConcurrencyThreaded, TwoProcessesSaveAndRecordIntoOneTree)
{
    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);

    std::vector<std::unique_ptr<juce::ChildProcess>> children;
    // A child takes a copy of the environment when it starts, so the prefix can be changed between
    // the two starts: the first child keeps "first" and the second gets "second".
    setenv (childRootVariable, temp.folder.getFullPathName().toRawUTF8(), 1);
    for (const auto* prefix : { "first", "second" })
    {
        setenv (childPrefixVariable, prefix, 1);
        children.push_back (std::make_unique<juce::ChildProcess>());
        juce::StringArray arguments;
        arguments.add (self.getFullPathName());
        arguments.add ("--gtest_filter=PresetChildProcess.*");
        ASSERT_TRUE (children.back()->start (arguments));
    }
    // Cleared once both children have their copies, so that later code in this process does not
    // take itself for a child.
    unsetenv (childRootVariable);
    unsetenv (childPrefixVariable);

    // Both children are already running before the first is waited for, which is what lets their
    // work overlap.
    for (auto& child : children)
    {
        // Reading until the output closes comes before the wait, so a child cannot block on a full
        // pipe.
        const auto output = child->readAllProcessOutput();
        EXPECT_TRUE (child->waitForProcessToFinish (120000));
        EXPECT_EQ (child->getExitCode(), 0u) << output;
        // A child that skipped its test would also exit with 0; this line proves that the body
        // ran.
        EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
    }

    const auto names = checkFolder (temp.folder.getChildFile ("Korvane/shared/preset/Limiter/USER/SAFETY_COLUMN"));
    for (const auto* prefix : { "first", "second" })
        for (int i = 0; i < presetsPerWriter; ++i)
            EXPECT_EQ (std::count (names.begin(), names.end(), prefix + juce::String ("-") + juce::String (i)), 1) << prefix << i;
    // At least 2 * 25 + 1 = 51: the writers' own presets plus one or more files for the shared
    // name.
    EXPECT_GE (names.size(), 2 * presetsPerWriter + 1);

    // Both processes' log entries survive their overlapping updates.
    const auto ids = loggedIds();
    EXPECT_EQ (ids.size(), 2 * presetsPerWriter);
    // A lock file left behind would make the next writer wait or take it over.
    EXPECT_FALSE (PresetDeletionLog::getLogFile().getSiblingFile ("preset_deletions.json.lock").exists());
}

TEST (PresetConcurrencyThreaded, TwoManagersOnOneFolderAtOnce)
{
    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    auto a = TestHelpers::makeProcessor();
    auto b = TestHelpers::makeProcessor();

    // Each thread has its own processor, so what they share is the folder and the log. The main
    // thread is the second writer and joins the first before anything is checked.
    std::thread other ([&]
        { saveAndRecord (*b, "b"); });
    saveAndRecord (*a, "a");
    other.join();

    const auto names = checkFolder (temp.folder.getChildFile ("Korvane/shared/preset/Limiter/USER/SAFETY_COLUMN"));
    for (const auto* prefix : { "a", "b" })
        for (int i = 0; i < presetsPerWriter; ++i)
            EXPECT_TRUE (names.contains (prefix + juce::String ("-") + juce::String (i)));
    EXPECT_EQ (loggedIds().size(), 2 * presetsPerWriter);

    // Each manager's scan lists every preset of the folder, the other's included.
    PresetScanner scanA, scanB;
    EXPECT_EQ ((int) scanA.reloadPresets().size(), names.size());
    EXPECT_EQ ((int) scanB.reloadPresets().size(), names.size());
}

TEST (PresetConcurrencyThreaded, LoadsWhileAudioRunsLeaveTheAudioThreadAllocationAndLockFree)
{
    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    auto p = TestHelpers::makeProcessor();
    auto& parameters = p->getParameters();
    p->prepareToPlay (48000.0, 256);

    // The second changes the limiter type and so the latency as well.
    TestHelpers::setPlain (*p, "typeLimiter1Slot1", 1.0f);
    TestHelpers::setPlain (*p, "tone", 0.0f);
    // A full-state file holds the values current at the time of the write, so each group of
    // settings has to come before its own write.
    const auto simple = PresetWriters::writeFullStatePresetFile ("Simple", {}, parameters).file;
    TestHelpers::setPlain (*p, "tone", 1.0f);
    TestHelpers::setPlain (*p, "typeLimiter1Slot1", 3.0f);
    TestHelpers::setPlain (*p, "attackSimpleLimiter1Slot1", 9.0f);
    TestHelpers::setPlain (*p, "ch_link", 0.0f);
    const auto multiband = PresetWriters::writeFullStatePresetFile ("Multiband", {}, parameters).file;
    const auto group = PresetWriters::writeParameterGroupPresetFile ("Safe", "SAFETY_COLUMN", {}, parameters).file;

    std::atomic<bool> stop { false };
    std::atomic<size_t> allocations { 0 }, locks { 0 };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer events;
            // The fixed seed gives the same noise on each run.
            juce::Random random (7);
            // The thread's first blocks set up what a new thread needs; counting starts after.
            for (int i = 0; i < 8; ++i)
                p->processBlock (buffer, events);
            // Both counters are created on the audio thread, after its warm-up blocks, and read
            // there before they go out of scope.
            ScopedAllocationCounter counter;
            ScopedLockCounter lockCounter;
            while (! stop.load())
            {
                // Refilled for each block, because processBlock writes its output over the input.
                // The samples lie from -1 up to just below 1.
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
                p->processBlock (buffer, events);
                ++blocks;
            }
            allocations = counter.count();
            locks = lockCounter.count(); });

    PresetInfo info;
    info.isFactory = false;
    for (int round = 0; round < 12; ++round)
    {
        // Twelve rounds go through the three files in turn, four loads of each. The category below
        // must follow the same remainder, as it tells the loader what kind of file it gets.
        info.file = round % 3 == 0 ? simple : round % 3 == 1 ? multiband
                                                             : group;
        info.folderCategory = round % 3 == 2 ? "SAFETY_COLUMN" : "FULL_STATE";
        info.name = info.file.getFileNameWithoutExtension();
        EXPECT_TRUE (PresetLoadFlow::loadPreset (*p, info).success);
        TestHelpers::pumpMessages (10);
    }
    stop = true;
    audio.join();

    // Without a fair number of processed blocks, counts of zero would prove nothing.
    EXPECT_GT (blocks.load(), 10);
    p->releaseResources();

    // Placed after the checks that need no counters, so those still run where counting is not
    // available.
    SKIP_UNLESS_COUNTERS_AVAILABLE();
    EXPECT_EQ (allocations.load(), 0u);
    EXPECT_EQ (locks.load(), 0u);
}
