#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <gio/gio.h>
#include <sys/types.h>

/*  A D-Bus session bus of the test's own (dbus-daemon on a socket in a temporary folder), and a
    media player published on it through MPRIS whose properties the test sets. Nothing reaches
    the user's own session bus; the daemon is stopped and its folder removed at the end. */
namespace NowPlayingTest
{
class PrivateSessionBus
{
public:
    PrivateSessionBus();
    ~PrivateSessionBus();

    bool isRunning() const noexcept { return running; }
    const juce::String& getAddress() const noexcept { return address; }

    /** Makes this bus the session bus of the process (what new readers connect to). */
    void makeSessionBus() const;

private:
    juce::File folder;
    juce::String address;
    pid_t pid = -1;
    bool running = false;
};

/** "org.mpris.MediaPlayer2.<name>" on the bus, with the Player interface's properties. */
class TestPlayer
{
public:
    struct State
    {
        juce::String title, album, artUrl, status = "Playing";
        juce::StringArray artists;
        juce::int64 lengthMicros = 0, positionMicros = 0;
        /** When set, the "Metadata" property as the player sends it, of any shape (a new
            reference; the bus takes it). */
        std::function<GVariant*()> rawMetadata;
        /** How long the player takes to answer for its metadata. */
        int replyDelayMs = 0;
    };

    TestPlayer (const juce::String& busAddress, const juce::String& name, State initial);
    ~TestPlayer();

    bool isPublished() const noexcept { return published; }
    void setState (State newState);

private:
    void run();
    static GVariant* getProperty (GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property, GError**, gpointer self);

    juce::String address, busName;
    std::mutex lock;
    State state;
    std::thread thread;
    GMainLoop* loop = nullptr;
    GMainContext* context = nullptr;
    std::mutex readyLock;
    std::condition_variable readyCondition;
    bool ready = false, published = false;
};
} // namespace NowPlayingTest
