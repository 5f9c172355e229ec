/*
 * Starts a throwaway jackd on the dummy driver and talks to it as a client that plays a sine and
 * measures what comes back. The server's constructor blocks until the device ports are there, so
 * check `isRunning()` before opening clients. The probe's JACK callback and the waiting test
 * thread share the peaks and counters through atomics: the waits reset them, the callback fills
 * them and the waits poll. Connect the probe before waiting for sound.
 */
#include "standalone/PrivateJackServer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace StandaloneTest
{
namespace
{
    // The list ends with a null pointer, and is itself null when no port matches, which counts as
    // 0.
    int countPorts (jack_client_t* c, unsigned long flags)
    {
        const char** ports = jack_get_ports (c, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags);
        int n = 0;
        while (ports != nullptr && ports[n] != nullptr)
            ++n;
        if (ports != nullptr)
            jack_free (ports);
        return n;
    }

    // The server takes clients before its driver's ports are all there; a busy machine shows it,
    // and a client looking then finds a device without inputs.
    bool serverAnswers (const juce::String& name, int capture, int playback)
    {
        jack_status_t status {};
        auto* c = jack_client_open ("korvane-ping", (jack_options_t) (JackNoStartServer | JackServerName), &status, name.toRawUTF8());
        if (c == nullptr)
            return false;
        // Directions are seen from the client: the device's capture channels are output ports, its
        // playback channels input ports. A server made with 2 and 2 is ready at two of each.
        const auto ready = countPorts (c, JackPortIsPhysical | JackPortIsOutput) == capture
                           && countPorts (c, JackPortIsPhysical | JackPortIsInput) == playback;
        jack_client_close (c);
        return ready;
    }
} // namespace

bool PrivateJackServer::isAvailable()
{
    return juce::File ("/usr/bin/jackd").existsAsFile();
}

PrivateJackServer::PrivateJackServer (int sampleRate, int periodFrames, int captureChannels, int playbackChannels)
    : name ("korvane-test-" + juce::String (getpid()) + "-" + juce::Uuid().toString().substring (0, 8))
{
    if (! isAvailable())
        return;

    std::vector<std::string> args { "jackd", "--no-realtime", "--name", name.toStdString(),
        "-d", "dummy", "-r", std::to_string (sampleRate), "-p", std::to_string (periodFrames),
        "-C", std::to_string (captureChannels), "-P", std::to_string (playbackChannels) };
    // These pointers reach into the strings of `args`, which must stay unchanged until the spawn
    // has returned.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    // No device reservation over D-Bus: the dummy driver reserves nothing.
    setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto spawned = posix_spawn (&pid, "/usr/bin/jackd", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    // posix_spawn returns the error itself. The pid is then unspecified, so it goes back to -1 for
    // the destructor to skip.
    if (spawned != 0)
    {
        pid = -1;
        return;
    }

    // After 30 seconds without an answer `running` stays false but the pid is kept, so the
    // destructor still stops the process.
    const auto end = juce::Time::getMillisecondCounter() + 30000;
    while (juce::Time::getMillisecondCounter() < end)
    {
        if (serverAnswers (name, captureChannels, playbackChannels))
        {
            running = true;
            return;
        }
        // WNOHANG gives 0 while the server lives. Once it has exited it is reaped here, and its
        // number may be given to another process, so it must not be signalled later.
        if (waitpid (pid, nullptr, WNOHANG) == pid)
        {
            pid = -1;
            return;
        }
        juce::Thread::sleep (20);
    }
}

PrivateJackServer::~PrivateJackServer()
{
    // kill() takes 0 and -1 as groups of processes, so neither may reach it.
    if (pid <= 0)
        return;

    kill (pid, SIGTERM);
    const auto end = juce::Time::getMillisecondCounter() + 5000;
    while (juce::Time::getMillisecondCounter() < end)
    {
        if (waitpid (pid, nullptr, WNOHANG) == pid)
            return;
        juce::Thread::sleep (10);
    }
    // SIGKILL cannot be ignored, so the blocking wait that reaps the process comes to an end.
    kill (pid, SIGKILL);
    waitpid (pid, nullptr, 0);
}

void PrivateJackServer::makeDefault() const
{
    setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
}

//==============================================================================
JackProbe::JackProbe (const juce::String& serverName, float sineAmplitude)
    : amplitude (sineAmplitude)
{
    jack_status_t status {};
    client = jack_client_open ("korvane-probe", (jack_options_t) (JackNoStartServer | JackServerName), &status, serverName.toRawUTF8());
    if (client == nullptr)
        return;

    // A 441 Hz sine: at 48000 Hz the step is about 0.0577 radians, a period about 109 frames. A
    // block of 256 frames holds over two periods, so its peak comes close to the amplitude.
    phaseStep = juce::MathConstants<double>::twoPi * 441.0 / (double) jack_get_sample_rate (client);
    source = jack_port_register (client, "source", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    inLeft = jack_port_register (client, "left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    inRight = jack_port_register (client, "right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    // The callback is set before activation, as JACK requires, and after the ports it uses exist.
    jack_set_process_callback (client, process, this);
    jack_activate (client);
}

JackProbe::~JackProbe()
{
    if (client != nullptr)
    {
        jack_deactivate (client);
        jack_client_close (client);
    }
}

// Runs on JACK's own thread, so it takes no lock and allocates nothing. `phase` is touched here
// alone once the client is active.
int JackProbe::process (jack_nframes_t frames, void* arg)
{
    auto& p = *static_cast<JackProbe*> (arg);

    auto* out = static_cast<float*> (jack_port_get_buffer (p.source, frames));
    for (jack_nframes_t i = 0; i < frames; ++i)
    {
        out[i] = p.amplitude * (float) std::sin (p.phase);
        p.phase += p.phaseStep;
    }
    // Wrapping keeps the phase small, so a long run loses no precision.
    p.phase = std::fmod (p.phase, juce::MathConstants<double>::twoPi);

    const auto peakOf = [frames] (jack_port_t* port)
    {
        const auto* in = static_cast<const float*> (jack_port_get_buffer (port, frames));
        float peak = 0.0f;
        for (jack_nframes_t i = 0; i < frames; ++i)
            peak = std::max (peak, std::abs (in[i]));
        return peak;
    };

    const auto l = peakOf (p.inLeft), r = peakOf (p.inRight);
    p.left.store (std::max (p.left.load(), l));
    p.right.store (std::max (p.right.load(), r));
    p.blocks.fetch_add (1);
    // The comparison is strict: at the initial level of 0 no block counts as quiet. One loud block
    // on either side starts the run again at 0.
    if (l < p.silenceLevel.load() && r < p.silenceLevel.load())
        p.quietRun.fetch_add (1);
    else
        p.quietRun.store (0);
    return 0;
}

bool JackProbe::connectTo (const juce::String& clientNamePrefix)
{
    if (client == nullptr)
        return false;

    const char** ports = jack_get_ports (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, 0);
    if (ports == nullptr)
        return false;

    juce::String in1, out1, out2;
    for (int i = 0; ports[i] != nullptr; ++i)
    {
        const juce::String port (ports[i]);
        if (! port.startsWith (clientNamePrefix))
            continue;
        // Full names read "client:port", so "name:in_1" gives "in_1".
        const auto short_ = port.fromLastOccurrenceOf (":", false, false);
        if (short_ == "in_1")
            in1 = port;
        if (short_ == "out_1")
            out1 = port;
        if (short_ == "out_2")
            out2 = port;
    }
    jack_free (ports);

    if (in1.isEmpty() || out1.isEmpty() || out2.isEmpty())
        return false;

    // A connection the server refused (a busy one may, while the program's client is still
    // being set up) is asked for again on the next try.
    const auto connected = [this] (const char* from, const char* to)
    {
        // EEXIST counts as connected, so a retry after a partly successful try can succeed.
        const auto result = jack_connect (client, from, to);
        return result == 0 || result == EEXIST;
    };
    // Separate variables, so a refused connection does not keep the others from being tried.
    const auto sourceIn = connected (jack_port_name (source), in1.toRawUTF8());
    const auto leftIn = connected (out1.toRawUTF8(), jack_port_name (inLeft));
    const auto rightIn = connected (out2.toRawUTF8(), jack_port_name (inRight));
    return sourceIn && leftIn && rightIn;
}

// Returns nothing on a timeout: `blocksMeasured()` tells whether enough blocks came. At 256 frames
// and 48000 Hz a block lasts about 5.3 ms.
void JackProbe::resetAndWait (int blocksToWait, int timeoutMs)
{
    left.store (0.0f);
    right.store (0.0f);
    blocks.store (0);
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (blocks.load() < blocksToWait && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (5);
}

bool JackProbe::waitForSound (float level, bool bothSides, int timeoutMs)
{
    left.store (0.0f);
    right.store (0.0f);
    blocks.store (0);
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    // The peaks hold until the next reset, so a burst shorter than the 5 ms sleep is still seen.
    while (! (left.load() > level && (! bothSides || right.load() > level)))
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
}

bool JackProbe::waitForSilence (float level, int quietBlocks, int timeoutMs)
{
    // The level goes in before the run is cleared, so blocks counted against the old level are
    // dropped.
    silenceLevel.store (level);
    quietRun.store (0);
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (quietRun.load() < quietBlocks)
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
}
} // namespace StandaloneTest
