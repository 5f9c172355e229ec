#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** SHA-256 of a stream of bytes, on the processor's hashing instructions where it has them: an
    update of several hundred megabytes is checked in a fraction of a second. One thread at a
    time.
*/
class Sha256
{
public:
    Sha256();
    ~Sha256();

    void update (const void* data, size_t numBytes);
    /** The digest as 64 lower-case hex digits. Ends the hashing: update nothing afterwards. */
    juce::String finishHex();

private:
    struct State;
    std::unique_ptr<State> state;

    JUCE_DECLARE_NON_COPYABLE (Sha256)
};
