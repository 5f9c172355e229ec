/*
 * Checks the standalone plugin holder without a sound server: its state files, its mute setting
 * and its audio callback. Tests of the callback play the device's part themselves, handing a
 * FakeDevice to audioDeviceAboutToStart and then running Blocks through the holder, on the test's
 * thread or on one of their own. Tests of persistence destroy one holder and build another over
 * the same data folder, because saved files are read during construction. The mute lives in two
 * places, a juce::Value for the message thread and an atomic that follows it, so most changes need
 * messages pumped before audio is judged.
 */
#include "standalone/StandaloneTestSupport.h"
#include "support/AllocationCounter.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace StandaloneTest;

namespace
{
class PluginHolderTest : public DataFolderFixture
{
protected:
    // The warning handler is replaced once the constructor has returned, so a problem found while
    // loading is seen here because it is reported later, from the message loop. The handler
    // captures the fixture, which outlives the holders made in a test body.
    std::unique_ptr<CustomStandalonePluginHolder> makeHolder()
    {
        auto h = std::make_unique<CustomStandalonePluginHolder>();
        h->showWarning = [this] (const juce::String& title, const juce::String& message)
        { warnings.add (title + ": " + message); };
        return h;
    }

    /** Prepares the holder for a device of the given rate and block, unmuted. */
    void prepare (CustomStandalonePluginHolder& h, FakeDevice& device)
    {
        // Called directly in the device's place. Tests that use this expect the holder to be
        // prepared from here on, and the mute, on by default, has to be lifted separately.
        h.audioDeviceAboutToStart (&device);
        h.shouldMuteInput = false;
        WidgetTest::pumpUntil ([&]
            { return ! h.muteInput.load(); });
    }

    /** Runs blocks of a mono sine until the limiter's lookahead has passed; returns the last. */
    static Block runSine (CustomStandalonePluginHolder& h, int inputs, int outputs, int frames, double rate, int blocks = 24)
    {
        // The sine goes to input 0 alone; further inputs are left unfilled. The same Block is
        // reused, so the peaks a caller reads belong to the last pass. With the default 24 blocks
        // of 256 frames, 6144 frames or 128 ms at 48 kHz have gone through by then.
        Block b (inputs, outputs, frames);
        for (int i = 0; i < blocks; ++i)
        {
            b.fillSine (0, 0.25f, rate);
            b.run (h);
        }
        return b;
    }

    juce::StringArray warnings;
};
} // namespace

TEST_F (PluginHolderTest, ThePluginStateFileRoundTripsThroughTheProcessor)
{
    {
        auto h = makeHolder();
        EXPECT_EQ (h->processor->wrapperType, juce::AudioProcessor::wrapperType_Standalone);
        // Must differ from the default of 0, or a load that did nothing would pass as well.
        setValue (*h->processor, "drive", 7.0f);
        h->savePluginState();
    }
    ASSERT_TRUE (pluginStateFile().existsAsFile());
    // A save may leave no temporary file behind next to the finished one.
    EXPECT_FALSE (pluginStateFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.tmp").size() > 0);

    auto h = makeHolder();
    EXPECT_FLOAT_EQ (valueOf (*h->processor, "drive"), 7.0f);
    EXPECT_TRUE (warnings.isEmpty());
}

// A damaged or foreign "plugin_state.bin" must change nothing, say why, and survive the next save.
TEST_F (PluginHolderTest, ABadPluginStateFileChangesNothingSaysWhyAndIsKept)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> make;
        bool expectWarning;
    };
    const Case cases[] = {
        { "random bytes", [] (const juce::File& f)
            {
                juce::MemoryBlock junk;
                juce::Random r (7);
                for (int i = 0; i < 5000; ++i)
                    junk.append (&i, 1);
                f.replaceWithData (junk.getData(), junk.getSize()); },
            true },
        { "a foreign XML block", [] (const juce::File& f)
            {
                juce::MemoryBlock block;
                // The block has the framing JUCE itself writes around XML, so it can be decoded;
                // it is the unfamiliar tag that must get it rejected.
                juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SOMEONE_ELSE"), block);
                f.replaceWithData (block.getData(), block.getSize()); },
            true },
        { "larger than any saved state", [] (const juce::File& f)
            {
                juce::FileOutputStream out (f);
                // Seeking to the limit and writing one byte gives a length of the limit plus one,
                // the smallest size that is too large, without writing all the bytes before it.
                out.setPosition (StandaloneStateFiles::maxStateFileBytes);
                out.writeByte (1); },
            true },
        { "a folder of that name", [] (const juce::File& f)
            { f.createDirectory(); },
            false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        warnings.clear();
        const auto file = pluginStateFile();
        // Recursive because one case puts a folder at this path. Copies set aside by an earlier
        // case go too, or the count of exactly one below would include them.
        file.deleteRecursively();
        for (auto& old : file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.damaged"))
            old.deleteFile();
        c.make (file);

        auto h = makeHolder();
        EXPECT_FLOAT_EQ (valueOf (*h->processor, "drive"), 0.0f);
        // Where a warning is due, the wait ends as soon as it arrives. Where none is due, the
        // whole shorter wait runs out, which gives an unwanted warning time to show up before the
        // count is checked.
        WidgetTest::pumpUntil ([this]
            { return ! warnings.isEmpty(); },
            c.expectWarning ? 2000 : 100);
        ASSERT_EQ (warnings.size(), c.expectWarning ? 1 : 0);

        if (c.expectWarning)
        {
            EXPECT_TRUE (warnings[0].startsWith ("Error whilst loading")) << warnings[0];
            EXPECT_TRUE (warnings[0].contains ("plugin_state.bin")) << warnings[0];
            // The user's file was set aside before anything could save over it.
            EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "plugin_state.bin.*.damaged").size(), 1);
            // The bad file was moved away under another name, so this save must create a new one
            // at the original path.
            h->savePluginState();
            EXPECT_TRUE (file.existsAsFile());
        }
        file.deleteRecursively();
    }
}

TEST_F (PluginHolderTest, LoadingAFileChangesTheStateOnlyWhenItHoldsOne)
{
    auto h = makeHolder();
    const auto saved = temp.folder.getChildFile ("mine.state");
    setValue (*h->processor, "drive", 5.0f);
    ASSERT_TRUE (h->saveStateToFile (saved).wasOk());

    // Moves the value away from the saved 5, so that reading 5 after the load can only come from
    // the file.
    setValue (*h->processor, "drive", 2.0f);
    ASSERT_TRUE (h->loadStateFromFile (saved).wasOk());
    EXPECT_FLOAT_EQ (valueOf (*h->processor, "drive"), 5.0f);

    const auto empty = temp.folder.getChildFile ("empty.state");
    empty.create();
    const auto foreign = temp.folder.getChildFile ("notes.txt");
    foreign.replaceWithText ("shopping list");
    const auto huge = temp.folder.getChildFile ("huge.state");
    {
        juce::FileOutputStream out (huge);
        // The length becomes the limit plus 11 bytes: the seek passes the limit by 10 and the
        // write adds one.
        out.setPosition (StandaloneStateFiles::maxStateFileBytes + 10);
        out.writeByte (0);
    }

    // Each file fails for a reason of its own, and the message must carry the common opening as
    // well as that reason. The value stays at 5 through all four, so a failed load may not apply
    // anything on its way to the error.
    for (auto& [file, why] : { std::pair { empty, "empty" }, std::pair { foreign, "does not hold" },
             std::pair { huge, "too large" }, std::pair { temp.folder.getChildFile ("missing"), "does not exist" } })
    {
        SCOPED_TRACE (file.getFileName());
        const auto result = h->loadStateFromFile (file);
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().startsWith ("Couldn't read from the specified file!"));
        EXPECT_TRUE (result.getErrorMessage().contains (why)) << result.getErrorMessage();
        EXPECT_FLOAT_EQ (valueOf (*h->processor, "drive"), 5.0f);
    }

    // A file cannot be written below a file.
    const auto result = h->saveStateToFile (foreign.getChildFile ("x.state"));
    EXPECT_TRUE (result.failed());
    EXPECT_EQ (result.getErrorMessage(), "Couldn't write to the specified file!");
}

TEST_F (PluginHolderTest, TheLastStateFileLivesBesideTheWindowPosition)
{
    auto h = makeHolder();
    EXPECT_EQ (h->getLastStateFile(), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));

    // The tag and the extra attribute are not the holder's own. Storing the last file has to add
    // to this document and keep the rest, or the window position would be lost.
    writeText (windowStateFile(), "<?xml version=\"1.0\"?>\n<Anything windowX=\"12\" windowY=\"34\" other=\"kept\"/>");
    // The space in the name checks that a path comes back from the XML unchanged.
    const auto chosen = temp.folder.getChildFile ("a b.state");
    h->setLastStateFile (chosen);

    auto xml = readXml (windowStateFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Anything");
    EXPECT_EQ (xml->getIntAttribute ("windowX"), 12);
    EXPECT_EQ (xml->getStringAttribute ("other"), "kept");
    EXPECT_EQ (h->getLastStateFile(), chosen);

    // An empty suffix gives an empty pattern, not "*.", and a suffix that already has its dot does
    // not get a second one.
    EXPECT_EQ (CustomStandalonePluginHolder::makeFilePattern (""), "");
    EXPECT_EQ (CustomStandalonePluginHolder::makeFilePattern (".kls"), "*.kls");
    EXPECT_EQ (CustomStandalonePluginHolder::makeFilePattern ("kls"), "*.kls");
}

// The mute chosen on a first run, with no device ever picked, was lost: nothing was written.
TEST_F (PluginHolderTest, TheMuteChoicePersistsFromTheFirstRun)
{
    {
        auto h = makeHolder();
        EXPECT_TRUE ((bool) h->shouldMuteInput.getValue());
        EXPECT_TRUE (h->muteInput.load());
        // No messages are pumped before the holder goes out of scope, so the choice has to reach
        // the file by the end of its destruction at the latest.
        h->shouldMuteInput = false;
    }
    ASSERT_TRUE (deviceStateFile().existsAsFile());
    auto xml = readXml (deviceStateFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("shouldMuteInput"), "0");
    EXPECT_NE (xml->getTagName(), "DEVICESETUP"); // no device set-up of its own: the default opens

    auto h = makeHolder();
    EXPECT_FALSE ((bool) h->shouldMuteInput.getValue());
    // Read without pumping: the constructor must set the atomic as well as the Value, or the first
    // blocks could run with the wrong mute.
    EXPECT_FALSE (h->muteInput.load());
}

TEST_F (PluginHolderTest, TheDeviceFileDecidesTheMute)
{
    // The attribute counts whatever the tag is called. If it is missing, or the text is not XML,
    // the holder falls back to muted.
    const std::pair<const char*, bool> cases[] = {
        { "<DEVICESETUP shouldMuteInput=\"0\"/>", false },
        { "<OTHER shouldMuteInput=\"0\"/>", false },
        { "<DEVICESETUP/>", true },
        { "not xml at all <<<", true },
    };
    for (auto& [text, muted] : cases)
    {
        SCOPED_TRACE (text);
        writeText (deviceStateFile(), text);
        auto h = makeHolder();
        EXPECT_EQ ((bool) h->shouldMuteInput.getValue(), muted);
        EXPECT_EQ (h->muteInput.load(), muted);
        h.reset();
    }
}

TEST_F (PluginHolderTest, WithoutADeviceTheHolderStaysSilentAndSaysWhy)
{
    auto h = makeHolder();
    // The holder tries to open the machine's own audio device, so this test has a meaning only
    // where there is none.
    if (h->hasOpenDevice())
        GTEST_SKIP() << "this machine has an audio device";

    EXPECT_FALSE (h->isPrepared());
    EXPECT_TRUE (h->getDeviceError().isNotEmpty());

    Block b (2, 2, 64);
    b.fillSine (0, 0.5f, 48000.0);
    b.run (*h);
    EXPECT_EQ (b.peak (0), 0.0f);
    EXPECT_EQ (b.peak (1), 0.0f);
}

TEST_F (PluginHolderTest, AMonoInputFeedsBothSidesAndTheMuteSilencesThem)
{
    auto h = makeHolder();
    FakeDevice device (48000.0, 256);
    prepare (*h, device);
    ASSERT_TRUE (h->isPrepared());

    // One input and six outputs: outputs 0 and 1 carry the same signal, and the other four must be
    // exactly zero.
    auto mono = runSine (*h, 1, 6, 256, 48000.0);
    EXPECT_GT (mono.peak (0), 0.05f);
    EXPECT_NEAR (mono.peak (1), mono.peak (0), 1e-4f);
    for (int ch = 2; ch < 6; ++ch)
        EXPECT_EQ (mono.peak (ch), 0.0f) << "output " << ch;

    // A stereo device's second input stays its own: silence there stays silence.
    auto stereo = runSine (*h, 2, 2, 256, 48000.0);
    EXPECT_GT (stereo.peak (0), 0.05f);
    EXPECT_LT (stereo.peak (1), 1e-6f);

    h->shouldMuteInput = true;
    WidgetTest::pumpUntil ([&]
        { return h->muteInput.load(); });
    // Muting replaces the input, and the processor still runs. The limit is therefore a very small
    // level and not exact zero.
    auto muted = runSine (*h, 1, 2, 256, 48000.0);
    EXPECT_LT (muted.peak (0), 1e-6f);
    EXPECT_LT (muted.peak (1), 1e-6f);
}

TEST_F (PluginHolderTest, OddZeroAndOneFrameBlocksAreServed)
{
    auto h = makeHolder();
    FakeDevice device (44100.0, 512);
    prepare (*h, device);

    // The device announced 512 frames, so 1024 is twice what the holder was prepared for. With 0
    // frames there are no samples to check, and the test is that the call returns.
    for (int frames : { 0, 1, 7, 333, 512, 1024 })
    {
        SCOPED_TRACE (frames);
        Block b (1, 2, frames);
        for (int i = 0; i < 4; ++i)
        {
            b.fillSine (0, 0.25f, 44100.0);
            b.run (*h);
        }
        for (int ch = 0; ch < 2; ++ch)
            for (auto v : b.out[(size_t) ch])
                ASSERT_TRUE (std::isfinite (v));
    }
}

// A host that suspends the processor gets silence; live blocks must not run the engine meanwhile.
TEST_F (PluginHolderTest, ASuspendedProcessorIsNotRunAndTheCallbackWaitsForItsLock)
{
    auto h = makeHolder();
    FakeDevice device (48000.0, 128);
    prepare (*h, device);

    // Suspended blocks must be exactly silent, and sound has to return once the suspension ends,
    // without preparing again.
    h->processor->suspendProcessing (true);
    auto suspended = runSine (*h, 2, 2, 128, 48000.0);
    EXPECT_EQ (suspended.peak (0), 0.0f);
    h->processor->suspendProcessing (false);
    EXPECT_GT (runSine (*h, 2, 2, 128, 48000.0).peak (0), 0.05f);

    std::atomic<bool> finished { false };
    // Declared outside the locked scope because it is joined after the lock is released; joining
    // inside would wait forever on a thread that needs the lock.
    std::thread device_thread;
    {
        // A second thread is needed since a JUCE CriticalSection is re-entrant: a block run on
        // this thread would pass straight through the lock. 50 ms is ample for one block of 128
        // frames, so a thread still unfinished then is waiting.
        const juce::ScopedLock held (h->processor->getCallbackLock());
        device_thread = std::thread ([&]
            {
                Block b (2, 2, 128);
                b.fillSine (0, 0.25f, 48000.0);
                b.run (*h);
                finished.store (true); });
        juce::Thread::sleep (50);
        EXPECT_FALSE (finished.load());
    }
    device_thread.join();
    EXPECT_TRUE (finished.load());
}

TEST_F (PluginHolderTest, ADeviceRestartRepreparesOnlyWhenRateOrBlockChanged)
{
    auto h = makeHolder();
    FakeDevice at44 (44100.0, 256);
    prepare (*h, at44);
    EXPECT_DOUBLE_EQ (h->getPreparedSampleRate(), 44100.0);

    // Half a hertz away counts as the same rate, so the holder keeps the 44100.0 it was prepared
    // with and does not take over 44100.5.
    FakeDevice nearly (44100.5, 256);
    h->audioDeviceAboutToStart (&nearly);
    EXPECT_DOUBLE_EQ (h->getPreparedSampleRate(), 44100.0);

    FakeDevice at48 (48000.0, 256);
    h->audioDeviceAboutToStart (&at48);
    EXPECT_DOUBLE_EQ (h->getPreparedSampleRate(), 48000.0);
    EXPECT_DOUBLE_EQ (h->processor->getSampleRate(), 48000.0);

    // The rate stays the same here, so the larger block alone must be enough to prepare again.
    FakeDevice biggerBlock (48000.0, 1024);
    h->audioDeviceAboutToStart (&biggerBlock);
    EXPECT_EQ (h->getPreparedBlockSize(), 1024);
    EXPECT_EQ (h->processor->getBlockSize(), 1024);

    h->audioDeviceStopped();
    EXPECT_FALSE (h->isPrepared());
    Block b (2, 2, 64);
    b.run (*h);
    EXPECT_EQ (b.peak (0), 0.0f);
}

TEST_F (PluginHolderTest, DeviceRestartsAtManyRatesAndOddBlocksWhileBlocksRun)
{
    auto h = makeHolder();
    FakeDevice first (48000.0, 256);
    prepare (*h, first);

    // A device thread runs blocks of whatever size the device now has, all the time.
    std::atomic<bool> stop { false }, unsound { false };
    std::atomic<int> frames { 256 };
    std::thread deviceThread ([&]
        {
            // Sized for the largest block used below. Later passes only lower numFrames, so the
            // buffers need not grow while the thread runs.
            Block b (1, 2, 4096);
            while (! stop.load())
            {
                // Read once per pass, so that filling, running and checking agree on the size even
                // if the test thread changes it meanwhile.
                const int n = frames.load();
                b.numFrames = n;
                b.fillSine (0, 0.25f, 48000.0);
                b.run (*h);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                        if (! std::isfinite (b.out[(size_t) ch][(size_t) i]) || std::abs (b.out[(size_t) ch][(size_t) i]) > 2.0f)
                            unsound = true;
            } });

    const double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0, 22050.0 };
    const int blocks[] = { 1, 7, 64, 333, 1000, 4096, 17 };
    // Five rates and seven block sizes have no common factor, so the 21 passes give 21 different
    // pairs; pass 10, for example, uses 44100 Hz with 333 frames. Every fourth pass stops the
    // device first, and the others go directly from one set-up to the next.
    for (int i = 0; i < 21; ++i)
    {
        FakeDevice device (rates[i % 5], blocks[i % 7]);
        if (i % 4 == 0)
            h->audioDeviceStopped();
        // Set before the restart, so the thread can send the new size to a holder still prepared
        // for the old one. In pass 5 that means blocks of 4096 frames while 1000 is prepared.
        frames = blocks[i % 7];
        h->audioDeviceAboutToStart (&device);
        juce::Thread::sleep (5);
        EXPECT_DOUBLE_EQ (h->getPreparedSampleRate(), rates[i % 5]);
        EXPECT_EQ (h->getPreparedBlockSize(), blocks[i % 7]);
        EXPECT_DOUBLE_EQ (h->processor->getSampleRate(), rates[i % 5]);
    }
    stop = true;
    deviceThread.join();
    EXPECT_FALSE (unsound.load());
}

TEST_F (PluginHolderTest, TheCallbackAllocatesNothingOnceRunning)
{
    auto h = makeHolder();
    FakeDevice device (48000.0, 256);
    prepare (*h, device);

    Block b (1, 2, 256);
    // Blocks run before counting starts, so one-time allocations at the beginning are not held
    // against the steady state.
    for (int i = 0; i < 50; ++i)
    {
        b.fillSine (0, 0.25f, 48000.0);
        b.run (*h);
    }

    std::size_t allocations = 0;
    for (int i = 0; i < 200; ++i)
    {
        b.fillSine (0, 0.25f, 48000.0);
        // Starts after the sine is filled and is read before the next pass, so the total covers
        // the callback alone.
        ScopedAllocationCounter counter;
        b.run (*h);
        allocations += counter.count();
    }
    EXPECT_EQ (allocations, 0u);
}

TEST_F (PluginHolderTest, TheSettingsDialogsToggleIsTheHoldersMute)
{
    auto h = makeHolder();
    CustomStandalonePluginHolder::SettingsComponent settings (*h, h->deviceManager, 2, 2);
    settings.setSize (500, 550);
    EXPECT_TRUE (settings.getMuteToggle().isVisible());
    EXPECT_TRUE (settings.getMuteToggle().getToggleState());

    // triggerClick posts a message instead of acting at once, so the toggle changes during the
    // pumping.
    settings.getMuteToggle().triggerClick();
    WidgetTest::pumpUntil ([&]
        { return ! h->muteInput.load(); });
    EXPECT_FALSE ((bool) h->shouldMuteInput.getValue());
    EXPECT_FALSE (h->muteInput.load());

    h->shouldMuteInput = true;
    // No pumping is needed in this direction: the toggle shares the holder's Value and reads it
    // directly.
    EXPECT_TRUE (settings.getMuteToggle().getToggleState());

    const int item = settings.getSelector().getItemHeight();
    // With an item height of 24 the toggle spans y 12 to 36, and the selector starts at 36, right
    // below it.
    EXPECT_EQ (settings.getMuteToggle().getBounds(), juce::Rectangle<int> (175, item / 2, 300, item));
    EXPECT_EQ (settings.getSelector().getY(), item + item / 2);
}

// A pipe or a device chosen in the Load dialog (or lying where "plugin_state.bin" belongs) blocked
// the message thread for good: opening a pipe waits for a writer that never comes.
TEST_F (PluginHolderTest, APipeOrDeviceInAStateFilesPlaceIsRefusedWithoutWaiting)
{
    auto h = makeHolder();
    setValue (*h->processor, "drive", 4.0f);
    const auto pipe = temp.folder.getChildFile ("state.pipe");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    for (const auto& file : { pipe, juce::File ("/dev/zero") })
    {
        SCOPED_TRACE (file.getFullPathName());
        // Loaded on another thread so that a blocked open shows up as a timeout instead of hanging
        // the whole test run. /dev/zero is the other trap: it opens at once but never reaches an
        // end.
        auto load = std::async (std::launch::async, [&]
            { return h->loadStateFromFile (file); });
        if (load.wait_for (std::chrono::seconds (5)) != std::future_status::ready)
        {
            ADD_FAILURE() << "the load waits on the file";
            // Lets the blocked reader go: a writer appears and leaves at once.
            const auto fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
            // With O_NONBLOCK, opening for writing fails at once when nobody is reading, so there
            // may be no descriptor to close.
            if (fd >= 0)
                ::close (fd);
        }
        const auto result = load.get();
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains ("not a regular file")) << result.getErrorMessage();
        EXPECT_FLOAT_EQ (valueOf (*h->processor, "drive"), 4.0f);
    }
}
