/*
 * Starts a D-Bus daemon of its own on a socket in a temporary folder, and runs a scripted media
 * player on such a bus. The bus constructor spawns the daemon and polls until a client can really
 * connect; its destructor ends the process before deleting the folder. The player has a thread
 * with its own GLib main context, where run() connects, registers the object, claims the name and
 * then serves property reads through getProperty(). The test's thread and that thread share the
 * player's state under lock, while readyLock guards the start-up handshake and the loop pointer. A
 * bus has to be running before a player is given its address.
 */
#include "platform/PrivateSessionBus.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program; through it the daemon inherits the test's
// environment.
extern char** environ;

namespace NowPlayingTest
{
// The folder name is kept to twelve characters of the identifier because a Unix socket path has a
// small fixed limit (108 bytes on Linux). On an early return pid stays -1, so the destructor
// signals nothing.
PrivateSessionBus::PrivateSessionBus()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("korvane-bus-" + juce::Uuid().toString().substring (0, 12)))
{
    if (! juce::File ("/usr/bin/dbus-daemon").existsAsFile() || ! folder.createDirectory())
        return;

    const auto socket = folder.getChildFile ("bus");
    address = "unix:path=" + socket.getFullPathName();
    const std::string addressArgument = ("--address=" + address).toStdString();
    std::vector<std::string> args { "dbus-daemon", "--session", "--nofork", "--nosyslog", addressArgument };
    // These pointers refer to the strings held in args, which must neither change nor go away
    // before the spawn.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto spawned = posix_spawn (&pid, "/usr/bin/dbus-daemon", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    // posix_spawn returns its error number directly. After a failure pid has no defined value, so
    // it is reset to keep the destructor from signalling a foreign process.
    if (spawned != 0)
    {
        pid = -1;
        return;
    }

    const auto end = juce::Time::getMillisecondCounter() + 10000;
    while (juce::Time::getMillisecondCounter() < end && ! running)
    {
        // The socket file alone does not prove that the daemon answers, so a complete client
        // connection is made before running is set. A failed attempt is retried after 20 ms, for
        // up to ten seconds.
        if (socket.exists())
        {
            GError* error = nullptr;
            if (auto* c = g_dbus_connection_new_for_address_sync (address.toRawUTF8(),
                    (GDBusConnectionFlags) (G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                    nullptr, nullptr, &error))
            {
                g_dbus_connection_close_sync (c, nullptr, nullptr);
                g_object_unref (c);
                running = true;
                break;
            }
            g_clear_error (&error);
        }
        juce::Thread::sleep (20);
    }
}

PrivateSessionBus::~PrivateSessionBus()
{
    if (pid > 0)
    {
        kill (pid, SIGTERM);
        const auto end = juce::Time::getMillisecondCounter() + 5000;
        bool ended = false;
        while (! ended && juce::Time::getMillisecondCounter() < end)
        {
            // With WNOHANG, waitpid gives 0 while the daemon still runs and its pid once it has
            // ended and been reaped.
            ended = waitpid (pid, nullptr, WNOHANG) == pid;
            if (! ended)
                juce::Thread::sleep (10);
        }
        if (! ended)
        {
            // SIGKILL cannot be caught or ignored, so the blocking wait that follows comes to an
            // end.
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }
    folder.deleteRecursively();
}

// Changes the environment of the whole process and does not put it back. Call it before other
// threads read the environment, since setenv is not safe beside a concurrent getenv.
void PrivateSessionBus::makeSessionBus() const
{
    setenv ("DBUS_SESSION_BUS_ADDRESS", address.toRawUTF8(), 1);
}

//==============================================================================
namespace
{
    // GDBus checks property requests against this description, so getProperty() is asked for these
    // three names alone.
    const char* const introspection = R"(<node>
  <interface name="org.mpris.MediaPlayer2.Player">
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Position" type="x" access="read"/>
  </interface>
</node>)";
} // namespace

TestPlayer::TestPlayer (const juce::String& busAddress, const juce::String& name, State initial)
    : address (busAddress)
    , busName ("org.mpris.MediaPlayer2." + name)
    , state (std::move (initial))
{
    // Started in the body, when the members declared after thread already exist. ready means that
    // the attempt is over, not that it succeeded; isPublished() tells that.
    thread = std::thread ([this]
        { run(); });
    std::unique_lock<std::mutex> l (readyLock);
    readyCondition.wait_for (l, std::chrono::seconds (10), [this]
        { return ready; });
}

TestPlayer::~TestPlayer()
{
    {
        std::unique_lock<std::mutex> l (readyLock);
        if (loop != nullptr)
            g_main_loop_quit (loop);
    }
    if (thread.joinable())
        thread.join();
}

// Sends no change signal: a client sees the new state the next time it reads a property.
void TestPlayer::setState (State newState)
{
    const std::lock_guard<std::mutex> l (lock);
    state = std::move (newState);
}

GVariant* TestPlayer::getProperty (GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property, GError**, gpointer self)
{
    auto& p = *static_cast<TestPlayer*> (self);
    const juce::String name (property);
    int delay = 0;
    {
        // The delay is copied so that the sleep happens without the lock and setState() is not
        // held up. With a delay of 500 ms and a new state set after 100 ms, the reply carries the
        // new state.
        const std::lock_guard<std::mutex> l (p.lock);
        delay = p.state.replyDelayMs;
    }
    if (delay > 0 && name == "Metadata")
        juce::Thread::sleep (delay);

    const std::lock_guard<std::mutex> l (p.lock);

    if (name == "PlaybackStatus")
        return g_variant_new_string (p.state.status.toRawUTF8());
    if (name == "Position")
        return g_variant_new_int64 (p.state.positionMicros);

    // Runs with lock held, so the function must not call setState(), which would deadlock.
    if (p.state.rawMetadata)
        return p.state.rawMetadata();

    GVariantBuilder builder;
    g_variant_builder_init (&builder, G_VARIANT_TYPE_VARDICT);
    if (p.state.title.isNotEmpty())
        g_variant_builder_add (&builder, "{sv}", "xesam:title", g_variant_new_string (p.state.title.toRawUTF8()));
    if (p.state.album.isNotEmpty())
        g_variant_builder_add (&builder, "{sv}", "xesam:album", g_variant_new_string (p.state.album.toRawUTF8()));
    if (p.state.artUrl.isNotEmpty())
        g_variant_builder_add (&builder, "{sv}", "mpris:artUrl", g_variant_new_string (p.state.artUrl.toRawUTF8()));
    if (! p.state.artists.isEmpty())
    {
        // Borrows the strings of the state, which stay valid while lock is held; the count is
        // passed, so no closing null is needed.
        std::vector<const gchar*> names;
        for (auto& a : p.state.artists)
            names.push_back (a.toRawUTF8());
        g_variant_builder_add (&builder, "{sv}", "xesam:artist", g_variant_new_strv (names.data(), (gssize) names.size()));
    }
    if (p.state.lengthMicros != 0)
        g_variant_builder_add (&builder, "{sv}", "mpris:length", g_variant_new_int64 (p.state.lengthMicros));
    return g_variant_builder_end (&builder);
}

void TestPlayer::run()
{
    context = g_main_context_new();
    // GDBus delivers calls to the context that is the thread's default at registration. Without
    // this push they would go to the global context, which the loop below does not run.
    g_main_context_push_thread_default (context);

    GError* error = nullptr;
    auto* connection = g_dbus_connection_new_for_address_sync (address.toRawUTF8(),
        (GDBusConnectionFlags) (G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_clear_error (&error);

    if (connection != nullptr)
    {
        auto* node = g_dbus_node_info_new_for_xml (introspection, nullptr);
        static const GDBusInterfaceVTable vtable { nullptr, &TestPlayer::getProperty, nullptr, { nullptr } };
        const auto id = g_dbus_connection_register_object (connection, "/org/mpris/MediaPlayer2", node->interfaces[0], &vtable, this, nullptr, nullptr);

        // The object is registered before the name is requested, so a client that finds the name
        // also finds the properties.
        auto* reply = g_dbus_connection_call_sync (connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new ("(su)", busName.toRawUTF8(), 4u), G_VARIANT_TYPE ("(u)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
        if (reply != nullptr)
        {
            guint32 result = 0;
            g_variant_get (reply, "(u)", &result);
            published = id != 0 && result == 1;
            g_variant_unref (reply);
        }

        {
            // published is written before this lock is taken, so the constructor sees its final
            // value once it sees ready.
            std::unique_lock<std::mutex> l (readyLock);
            loop = g_main_loop_new (context, FALSE);
            ready = true;
        }
        readyCondition.notify_all();
        g_main_loop_run (loop);

        g_dbus_connection_unregister_object (connection, id);
        g_dbus_node_info_unref (node);
        g_dbus_connection_close_sync (connection, nullptr, nullptr);
        g_object_unref (connection);
        g_main_loop_unref (loop);
    }
    else
    {
        {
            // Sets ready after a failed connection too, or the constructor would wait out its ten
            // seconds.
            std::unique_lock<std::mutex> l (readyLock);
            ready = true;
        }
        readyCondition.notify_all();
    }

    g_main_context_pop_thread_default (context);
    g_main_context_unref (context);
}
} // namespace NowPlayingTest
