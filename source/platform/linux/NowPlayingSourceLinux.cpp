/*
 * connect opens a bus connection of the object's own; readCurrentSession then lists the players,
 * asks them one after another for their properties and keeps the best-ranked answer. These bus
 * calls are synchronous and block the calling thread. A player that gives no usable reply is
 * skipped. Text and numbers are copied out of GLib's reply objects before those are released, so
 * the returned metadata holds no GLib memory.
 */
#include "platform/CoverImage.h"
#include "platform/NowPlayingInfo.h"
#include "platform/NowPlayingSource.h"

#include <juce_core/juce_core.h>

#include <gio/gio.h>

/*  What the desktop plays, read from the media players on the user's session bus through the
    MPRIS interface ("org.mpris.MediaPlayer2.*"). A playing player is preferred, then a paused
    one, then any. Cover art is read only from a local file of bounded size; a remote address is
    never fetched. Without a session bus the source is unavailable. */
namespace
{
// Applies to one bus call, not to a whole read: the list of names plus three silent players can
// take up to 4 × 500 ms = 2 s.
constexpr int callTimeoutMs = 500;
constexpr juce::int64 maxCoverBytes = 4 * 1024 * 1024;
constexpr int maxTextLength = 1024;
const char* const mprisPrefix = "org.mpris.MediaPlayer2.";

juce::String limitedText (const gchar* text)
{
    return text == nullptr ? juce::String() : juce::String::fromUTF8 (text).substring (0, maxTextLength);
}

/** The session bus's address, but never one the library would start a bus for. */
juce::String sessionBusAddress()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("DBUS_SESSION_BUS_ADDRESS", {});
    if (fromEnvironment.isNotEmpty())
        return fromEnvironment;

    const auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
    if (runtime.isNotEmpty() && juce::File::isAbsolutePath (runtime) && juce::File (runtime).getChildFile ("bus").exists())
        return "unix:path=" + juce::File (runtime).getChildFile ("bus").getFullPathName();
    return {};
}

juce::Image readLocalCover (const juce::String& url)
{
    if (! url.startsWithIgnoreCase ("file://"))
        return {};

    const auto file = juce::URL (url).getLocalFile();
    if (! file.existsAsFile() || file.getSize() <= 0 || file.getSize() > maxCoverBytes)
        return {};

    juce::MemoryBlock data;
    // The size is checked again on the loaded bytes, since the file may have grown after the first
    // check.
    if (! file.loadFileAsData (data) || (juce::int64) data.getSize() > maxCoverBytes)
        return {};
    return CoverImage::decode (data.getData(), data.getSize());
}

class MprisNowPlayingSource final : public NowPlayingSource
{
public:
    ~MprisNowPlayingSource() override
    {
        if (connection != nullptr)
        {
            g_dbus_connection_close_sync (connection, nullptr, nullptr);
            g_object_unref (connection);
        }
    }

    bool connect() override
    {
        const auto address = sessionBusAddress();
        if (address.isEmpty())
            return false;

        GError* error = nullptr;
        // This connection is private, unlike the shared one from g_bus_get_sync, so the destructor
        // may close it. The MESSAGE_BUS_CONNECTION flag makes GIO send the Hello that a bus
        // expects before other calls.
        connection = g_dbus_connection_new_for_address_sync (address.toRawUTF8(),
            (GDBusConnectionFlags) (G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (connection == nullptr)
        {
            g_clear_error (&error);
            return false;
        }
        // With exit-on-close on, GIO would end the whole process when the bus goes away. Off, the
        // loss only shows as a closed connection, which readCurrentSession checks for.
        g_dbus_connection_set_exit_on_close (connection, FALSE);
        return true;
    }

    std::optional<NowPlayingMetadata> readCurrentSession() override
    {
        if (connection == nullptr || g_dbus_connection_is_closed (connection))
            return std::nullopt;

        std::optional<NowPlayingMetadata> best;
        // One worse than the lowest rank, so the first readable player is taken whatever its
        // state. The strict comparison below keeps the earlier of two equals: ranks 2, 1, 1 end
        // with the second player.
        int bestRank = 3;
        for (auto& name : listPlayers())
        {
            // Fresh for each player, because readPlayer leaves both flags untouched when a player
            // reports no PlaybackStatus.
            bool playing = false, paused = false;
            auto metadata = readPlayer (name, playing, paused);
            if (! metadata.has_value())
                continue;
            const int rank = playing ? 0 : paused ? 1
                                                  : 2;
            if (rank < bestRank)
            {
                best = std::move (metadata);
                bestRank = rank;
            }
            if (rank == 0)
                break;
        }
        return best;
    }

private:
    GVariant* call (const char* destination, const char* path, const char* interface, const char* method, GVariant* parameters,
        const char* replyType)
    {
        GError* error = nullptr;
        // Floating parameters are consumed by the call. A reply that does not match replyType
        // counts as a failure, so callers can unpack a non-null reply by that type without
        // checking it. They own the reply and must unref it.
        auto* reply = g_dbus_connection_call_sync (connection, destination, path, interface, method, parameters,
            G_VARIANT_TYPE (replyType), G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, nullptr, &error);
        g_clear_error (&error);
        return reply;
    }

    juce::StringArray listPlayers()
    {
        juce::StringArray players;
        auto* reply = call ("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames", nullptr, "(as)");
        if (reply == nullptr)
            return players;

        GVariantIter* iter = nullptr;
        const gchar* name = nullptr;
        g_variant_get (reply, "(as)", &iter);
        // The "&s" format lends a pointer into the reply, so the names are copied into players
        // before the reply is released.
        while (g_variant_iter_loop (iter, "&s", &name))
            if (juce::String (name).startsWith (mprisPrefix))
                players.add (name);
        g_variant_iter_free (iter);
        g_variant_unref (reply);

        // The bus promises no order for its names; sorting keeps the choice between equally ranked
        // players steady from one read to the next.
        players.sort (false);
        return players;
    }

    std::optional<NowPlayingMetadata> readPlayer (const juce::String& name, bool& playing, bool& paused)
    {
        auto* reply = call (name.toRawUTF8(), "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties", "GetAll",
            g_variant_new ("(s)", "org.mpris.MediaPlayer2.Player"), "(a{sv})");
        if (reply == nullptr)
            return std::nullopt;

        NowPlayingMetadata m;
        GVariant* properties = g_variant_get_child_value (reply, 0);
        juce::int64 lengthMicros = 0, positionMicros = 0;
        juce::String coverUrl;

        // A property that is missing or of another type looks up as null, here and below, so the
        // starting values stand.
        if (GVariant* status = g_variant_lookup_value (properties, "PlaybackStatus", G_VARIANT_TYPE_STRING))
        {
            const juce::String s (g_variant_get_string (status, nullptr));
            playing = s == "Playing";
            paused = s == "Paused";
            g_variant_unref (status);
        }
        m.isPlaying = playing;

        if (GVariant* position = g_variant_lookup_value (properties, "Position", G_VARIANT_TYPE_INT64))
        {
            positionMicros = g_variant_get_int64 (position);
            g_variant_unref (position);
        }

        if (GVariant* metadata = g_variant_lookup_value (properties, "Metadata", G_VARIANT_TYPE_VARDICT))
        {
            const gchar* text = nullptr;
            if (g_variant_lookup (metadata, "xesam:title", "&s", &text))
                m.title = limitedText (text);
            if (g_variant_lookup (metadata, "xesam:album", "&s", &text))
                m.album = limitedText (text);
            if (g_variant_lookup (metadata, "mpris:artUrl", "&s", &text))
                coverUrl = limitedText (text);

            if (GVariant* artists = g_variant_lookup_value (metadata, "xesam:artist", G_VARIANT_TYPE_STRING_ARRAY))
            {
                juce::StringArray names;
                gsize count = 0;
                const gchar** list = g_variant_get_strv (artists, &count);
                for (gsize i = 0; i < count; ++i)
                    names.add (limitedText (list[i]));
                // g_variant_get_strv allocates only the array; the strings belong to artists. So
                // the array alone is freed, and artists is released after the copying.
                g_free (list);
                m.artist = names.joinIntoString (", ").substring (0, maxTextLength);
                g_variant_unref (artists);
            }
            else if (g_variant_lookup (metadata, "xesam:artist", "&s", &text))
            {
                m.artist = limitedText (text);
            }

            // Looked up without a fixed type, as the length may come signed or unsigned. An
            // unsigned value is capped before the cast, because one above the signed maximum would
            // turn negative.
            if (GVariant* length = g_variant_lookup_value (metadata, "mpris:length", nullptr))
            {
                if (g_variant_is_of_type (length, G_VARIANT_TYPE_INT64))
                    lengthMicros = g_variant_get_int64 (length);
                else if (g_variant_is_of_type (length, G_VARIANT_TYPE_UINT64))
                    lengthMicros = (juce::int64) juce::jmin<guint64> (g_variant_get_uint64 (length), (guint64) std::numeric_limits<juce::int64>::max() / 10);
                g_variant_unref (length);
            }
            g_variant_unref (metadata);
        }

        g_variant_unref (properties);
        g_variant_unref (reply);

        // Microseconds to the 100 ns ticks of a media timeline that starts at 0.
        const auto clampTicks = [] (juce::int64 micros)
        { return juce::jlimit<juce::int64> (-std::numeric_limits<juce::int64>::max() / 10, std::numeric_limits<juce::int64>::max() / 10, micros) * 10; };
        // Both values are clamped before the multiplication by 10 so that it cannot overflow. A
        // length of 180,000,000 µs becomes 1,800,000,000 ticks, or 180 s.
        NowPlayingInfo::timelineToSeconds (0, clampTicks (lengthMicros), clampTicks (positionMicros), m.durationSeconds, m.positionSeconds);

        // The cover is optional: if reading or decoding it throws, the title, artist and times
        // gathered above are still returned.
        try
        {
            m.thumbnail = readLocalCover (coverUrl);
        }
        catch (...)
        {
            m.thumbnail = {};
        }
        return m;
    }

    GDBusConnection* connection = nullptr;
};
} // namespace

std::unique_ptr<NowPlayingSource> createNowPlayingSource()
{
    return std::make_unique<MprisNowPlayingSource>();
}
