#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

#include <jack/jack.h>
#include <sys/types.h>

/*  A JACK server of the test's own (the dummy driver: no sound card, real time pacing) under a
    name no other test uses, and a probe client on it that plays a sine into the program's first
    input and measures what comes out of its first two outputs. The server is stopped and its
    files removed at the end; tests running side by side never share one. */
namespace StandaloneTest
{
class PrivateJackServer
{
public:
    PrivateJackServer (int sampleRate, int periodFrames, int captureChannels, int playbackChannels);
    ~PrivateJackServer();

    bool isRunning() const noexcept { return running; }
    const juce::String& getName() const noexcept { return name; }

    /** Makes this server the one new JACK clients of this process connect to. */
    void makeDefault() const;

    /** Whether jackd is installed at all (tests are skipped, loudly, when not). */
    static bool isAvailable();

private:
    juce::String name;
    pid_t pid = -1;
    bool running = false;
};

/** A JACK client on a given server: a sine of the given amplitude into the program's first input
    port, and the peak level of each block of the program's first two outputs. */
class JackProbe
{
public:
    JackProbe (const juce::String& serverName, float sineAmplitude);
    ~JackProbe();

    bool isOpen() const noexcept { return client != nullptr; }

    /** Connects to the ports of the first other client whose name starts with the prefix.
        False when they are not (yet) there. */
    bool connectTo (const juce::String& clientNamePrefix);

    /** Forgets what was measured; then waits for the given number of blocks. */
    void resetAndWait (int blocks, int timeoutMs = 5000);

    /** Forgets what was measured; then waits until the first output (both outputs when
        `bothSides`) has peaked above `level`, for at most `timeoutMs`, and says whether it has.
        A loaded machine skips cycles of the program, so sound arrives after a number of the
        probe's blocks nobody can fix. */
    bool waitForSound (float level, bool bothSides, int timeoutMs = 30000);

    /** Waits until both outputs have stayed below `level` for `quietBlocks` blocks in a row,
        for at most `timeoutMs`, and says whether they have. */
    bool waitForSilence (float level, int quietBlocks, int timeoutMs = 30000);

    float peakLeft() const noexcept { return left.load(); }
    float peakRight() const noexcept { return right.load(); }
    int blocksMeasured() const noexcept { return blocks.load(); }

private:
    static int process (jack_nframes_t frames, void* arg);

    jack_client_t* client = nullptr;
    jack_port_t* source = nullptr;
    jack_port_t* inLeft = nullptr;
    jack_port_t* inRight = nullptr;
    float amplitude = 0.0f;
    double phase = 0.0;
    double phaseStep = 0.0;
    std::atomic<float> left { 0.0f }, right { 0.0f };
    std::atomic<int> blocks { 0 };
    std::atomic<float> silenceLevel { 0.0f };
    std::atomic<int> quietRun { 0 };
};
} // namespace StandaloneTest
