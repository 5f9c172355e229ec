/*
 * Publishes made-up media players on a D-Bus session bus started for the test and checks what the
 * now-playing reader makes of them. A fixture test gives a TestPlayer its state, then polls a
 * source until a reading shows that state, since publishing and reading are not in step. The last
 * fixture test goes through NowPlayingInfo and the message loop instead. The test without the
 * fixture covers a session bus that cannot be reached. The bus is found through environment
 * variables, which the whole process shares, so the tests put them back.
 */
#include "platform/CraftedImages.h"
#include "platform/NowPlayingInfo.h"
#include "platform/NowPlayingSource.h"
#include "platform/PrivateSessionBus.h"
#include "support/TempFolder.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace NowPlayingTest;

namespace
{
class MprisNowPlaying : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test goes on without its
        // own bus; TearDown still runs.
        ASSERT_TRUE (bus.isRunning()) << "dbus-daemon could not be started (scripts/setup.sh installs dbus-daemon)";
        bus.makeSessionBus();
    }

    void TearDown() override { setenv ("DBUS_SESSION_BUS_ADDRESS", previousAddress.toRawUTF8(), 1); }

    // Declared before the bus, and members are initialised in that order, so this is the address
    // from before SetUp switches it.
    juce::String previousAddress = juce::SystemStats::getEnvironmentVariable ("DBUS_SESSION_BUS_ADDRESS", {});

    /** Reads the bus until the reading satisfies the test (players take a moment to appear). */
    std::optional<NowPlayingMetadata> readUntil (NowPlayingSource& source, const std::function<bool (const NowPlayingMetadata&)>& done)
    {
        // On a timeout this still returns the last reading, which may have a value and yet not
        // satisfy the test. Callers therefore check the fields again and not just has_value. The 3
        // s are looked at between reads only, so a slow read can run past them.
        std::optional<NowPlayingMetadata> m;
        const auto end = juce::Time::getMillisecondCounter() + 3000;
        while (juce::Time::getMillisecondCounter() < end)
        {
            m = source.readCurrentSession();
            if (m.has_value() && done (*m))
                break;
            juce::Thread::sleep (20);
        }
        return m;
    }

    PrivateSessionBus bus;
};
} // namespace

TEST_F (MprisNowPlaying, ReadsTheTestPlayersTrackTimelineAndStatus)
{
    auto source = createNowPlayingSource();
    ASSERT_TRUE (source->connect());
    EXPECT_FALSE (source->readCurrentSession().has_value()); // no player yet

    TempFolder temp;
    const auto cover = temp.folder.getChildFile ("cover.png");
    {
        // Unequal sides and a single red pixel away from the corner show that this very picture
        // came through; PNG is lossless, so the colour can be compared exactly.
        juce::Image image (juce::Image::ARGB, 8, 6, true);
        image.setPixelAt (1, 1, juce::Colours::red);
        // The stream is flushed and closed at the end of this block, so the whole file is on disk
        // before a player offers it.
        juce::FileOutputStream out (cover);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    TestPlayer::State state;
    state.title = "  Night Drive ";
    state.artists = { "Ana", "Ben" };
    state.album = "Roads";
    // Times on the bus are in microseconds: 200'000'000 is 200 s, so the position of 250 s lies 50
    // s past the end and has to read as 200.
    state.lengthMicros = 200'000'000;
    state.positionMicros = 250'000'000; // beyond the end
    state.artUrl = juce::URL (cover).toString (false);
    TestPlayer player (bus.getAddress(), "korvanetest", state);
    ASSERT_TRUE (player.isPublished());

    auto m = readUntil (*source, [] (auto& r)
        { return r.title.isNotEmpty(); });
    ASSERT_TRUE (m.has_value());
    // The title is handed on untrimmed, spaces at both ends included, while several artists are
    // joined into one line by a comma and a space.
    EXPECT_EQ (m->title, "  Night Drive ");
    EXPECT_EQ (m->artist, "Ana, Ben");
    EXPECT_EQ (m->album, "Roads");
    EXPECT_TRUE (m->isPlaying);
    EXPECT_DOUBLE_EQ (m->durationSeconds, 200.0);
    EXPECT_DOUBLE_EQ (m->positionSeconds, 200.0);
    ASSERT_TRUE (m->thumbnail.isValid());
    EXPECT_EQ (m->thumbnail.getWidth(), 8);
    EXPECT_EQ (m->thumbnail.getPixelAt (1, 1), juce::Colours::red);

    // A remote cover is never fetched; a position before the start reads 0; paused is not playing.
    state.artUrl = "https://example.invalid/cover.png";
    state.positionMicros = -5'000'000;
    state.status = "Paused";
    player.setState (state);
    // The title is the same in both states, so only the change from playing to paused tells that
    // the new state has been read.
    m = readUntil (*source, [] (auto& r)
        { return ! r.isPlaying; });
    ASSERT_TRUE (m.has_value());
    EXPECT_FALSE (m->thumbnail.isValid());
    EXPECT_DOUBLE_EQ (m->positionSeconds, 0.0);

    // A playing player is preferred over a paused one.
    TestPlayer::State other;
    other.title = "Second";
    other.status = "Playing";
    TestPlayer second (bus.getAddress(), "korvanetest2", other);
    ASSERT_TRUE (second.isPublished());
    // Until the new player is seen the paused one is still a valid reading, so waiting for just
    // any title would stop too early.
    m = readUntil (*source, [] (auto& r)
        { return r.title == "Second"; });
    ASSERT_TRUE (m.has_value());
    EXPECT_EQ (m->title, "Second");
    // Nothing of the first player may be mixed in: its artists "Ana, Ben" must not fill the field
    // this one leaves empty.
    EXPECT_TRUE (m->artist.isEmpty());
    EXPECT_FALSE (m->thumbnail.isValid());
}

// A player's cover file of 66 bytes declaring a picture a million pixels a side took the
// program down while it was decoded.
TEST_F (MprisNowPlaying, ACoverDeclaringAHugePictureIsNotDecoded)
{
    TempFolder temp;
    const auto cover = temp.folder.getChildFile ("cover.png");
    const auto png = CraftedImages::pngDeclaring (1000000, 1000000);
    ASSERT_TRUE (cover.replaceWithData (png.getData(), png.getSize()));

    TestPlayer::State state;
    state.title = "Bomb";
    state.artUrl = juce::URL (cover).toString (false);
    TestPlayer player (bus.getAddress(), "korvanecover", state);
    ASSERT_TRUE (player.isPublished());

    auto source = createNowPlayingSource();
    ASSERT_TRUE (source->connect());
    auto m = readUntil (*source, [] (auto& r)
        { return r.title.isNotEmpty(); });
    ASSERT_TRUE (m.has_value());
    // Only the picture is dropped; the rest of the track is still read.
    EXPECT_EQ (m->title, "Bomb");
    EXPECT_FALSE (m->thumbnail.isValid());
}

// One source reads all the players in turn. The first two each live in a block of their own, so
// that they are gone before the next part looks for its player.
TEST_F (MprisNowPlaying, OddHugeAndUnansweringPlayersAreReadSafely)
{
    auto source = createNowPlayingSource();
    ASSERT_TRUE (source->connect());

    // Fields of the wrong type are left out; the rest is read.
    TestPlayer::State odd;
    odd.rawMetadata = []
    {
        GVariantBuilder b;
        g_variant_builder_init (&b, G_VARIANT_TYPE_VARDICT);
        // The builder takes over the floating reference of each value added, so none of them is
        // released here. The artist is a plain string where MPRIS has a list, and is the one field
        // expected to be read.
        g_variant_builder_add (&b, "{sv}", "xesam:title", g_variant_new_int32 (5));
        g_variant_builder_add (&b, "{sv}", "xesam:artist", g_variant_new_string ("Solo"));
        g_variant_builder_add (&b, "{sv}", "xesam:album", g_variant_new_variant (g_variant_new_string ("boxed")));
        g_variant_builder_add (&b, "{sv}", "mpris:length", g_variant_new_double (12.5));
        g_variant_builder_add (&b, "{sv}", "mpris:artUrl", g_variant_new_uint32 (7));
        return g_variant_builder_end (&b);
    };
    {
        TestPlayer player (bus.getAddress(), "korvaneodd", odd);
        // Waits for the artist, as the title is an integer here and stays empty: waiting for it
        // would use up the whole 3 s.
        auto m = readUntil (*source, [] (auto& r)
            { return r.artist.isNotEmpty(); });
        ASSERT_TRUE (m.has_value());
        EXPECT_EQ (m->artist, "Solo");
        EXPECT_TRUE (m->title.isEmpty());
        EXPECT_TRUE (m->album.isEmpty());
        EXPECT_EQ (m->durationSeconds, 0.0);
    }

    // Megabytes of text are cut to what a line can show.
    TestPlayer::State huge;
    huge.rawMetadata = []
    {
        GVariantBuilder b;
        g_variant_builder_init (&b, G_VARIANT_TYPE_VARDICT);
        const std::string title (2 * 1024 * 1024, 't');
        g_variant_builder_add (&b, "{sv}", "xesam:title", g_variant_new_string (title.c_str()));
        // 20000 names of 100 letters are 2'000'000 characters once joined, so the limit has to
        // hold for the joined line and not just for each name.
        const std::vector<std::string> names (20000, std::string (100, 'a'));
        std::vector<const gchar*> pointers;
        for (auto& n : names)
            pointers.push_back (n.c_str());
        // The pointers borrow from the names, which must live until this call has copied them. The
        // length is passed, so the array needs no closing null.
        g_variant_builder_add (&b, "{sv}", "xesam:artist", g_variant_new_strv (pointers.data(), (gssize) pointers.size()));
        return g_variant_builder_end (&b);
    };
    {
        TestPlayer player (bus.getAddress(), "korvanehuge", huge);
        auto m = readUntil (*source, [] (auto& r)
            { return r.title.isNotEmpty(); });
        ASSERT_TRUE (m.has_value());
        EXPECT_EQ (m->title.length(), 1024);
        EXPECT_LE (m->artist.length(), 1024);
        EXPECT_TRUE (m->artist.startsWith ("aaaa"));
    }

    // A player that does not answer in time is passed over for one that does.
    TestPlayer::State stuck, paused;
    // This player keeps the default status, which the first test reads as playing, so it would be
    // preferred over the paused one if its answer counted.
    stuck.title = "Stuck";
    stuck.replyDelayMs = 800; // beyond the reader's 500 ms
    paused.title = "Answers";
    paused.status = "Paused";
    TestPlayer answering (bus.getAddress(), "korvaneanswers", paused);
    TestPlayer notAnswering (bus.getAddress(), "korvanestuck", stuck);
    // Either title ends the wait, so it is the check of the title below that tells which player
    // was chosen.
    auto m = readUntil (*source, [] (auto& r)
        { return r.title.isNotEmpty(); });
    ASSERT_TRUE (m.has_value());
    EXPECT_EQ (m->title, "Answers");
}

TEST_F (MprisNowPlaying, TheReaderHandsOverThePlayersTrackOnTheMessageThread)
{
    TestPlayer::State state;
    state.title = "Song";
    state.artists = { "Singer" };
    TestPlayer player (bus.getAddress(), "korvanereader", state);
    ASSERT_TRUE (player.isPublished());

    NowPlayingInfo reader;
    std::vector<NowPlayingMetadata> handed;
    bool onMessageThread = true;
    reader.onMetadataChanged = [&] (const NowPlayingMetadata& m)
    {
        handed.push_back (m);
        // Once false this stays false, so a single hand-over on another thread is enough to fail
        // the test.
        onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
    };

    // The hand-over arrives through the message loop, so the wait has to keep that loop running;
    // merely sleeping would hold it back.
    ASSERT_TRUE (WidgetTest::pumpUntil ([&]
        { return ! handed.empty(); },
        5000));
    EXPECT_TRUE (reader.isAvailable());
    EXPECT_TRUE (onMessageThread);
    EXPECT_EQ (handed.back().title, "Song");
    EXPECT_EQ (reader.getMetadata().artist, "Singer");
}

TEST (MprisNowPlayingWithoutBus, ReportsNothingWithoutASessionBus)
{
    const auto saved = juce::SystemStats::getEnvironmentVariable ("DBUS_SESSION_BUS_ADDRESS", {});
    const auto savedRuntime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
    TempFolder empty;
    setenv ("DBUS_SESSION_BUS_ADDRESS", "", 1);
    // A session bus can also be found as a socket in this folder, so it is pointed at an empty one
    // to keep the desktop's own bus out of reach.
    setenv ("XDG_RUNTIME_DIR", empty.folder.getFullPathName().toRawUTF8(), 1);

    auto source = createNowPlayingSource();
    EXPECT_FALSE (source->connect());
    EXPECT_FALSE (source->readCurrentSession().has_value());

    // A different failure from having no address: this one is well formed, but nothing listens
    // there.
    setenv ("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/korvane/bus", 1);
    auto unreachable = createNowPlayingSource();
    EXPECT_FALSE (unreachable->connect());

    // The checks above are all EXPECT, which carry on after a failure, so these lines are reached
    // and later tests get their environment back.
    setenv ("DBUS_SESSION_BUS_ADDRESS", saved.toRawUTF8(), 1);
    setenv ("XDG_RUNTIME_DIR", savedRuntime.toRawUTF8(), 1);
}
