/*
 * Feeds bytes into a running nettle SHA-256 context and returns the digest as 64 lowercase hex
 * digits; finishing resets the context, so a later update starts a new hash.
 */
#include "platform/Sha256.h"

#include <nettle/sha2.h>

struct Sha256::State
{
    sha256_ctx context;
};

Sha256::Sha256()
    : state (std::make_unique<State>())
{
    sha256_init (&state->context);
}

Sha256::~Sha256() = default;

void Sha256::update (const void* data, size_t numBytes)
{
    sha256_update (&state->context, numBytes, static_cast<const uint8_t*> (data));
}

juce::String Sha256::finishHex()
{
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest (&state->context, SHA256_DIGEST_SIZE, digest);
    return juce::String::toHexString (digest, SHA256_DIGEST_SIZE, 0).toLowerCase();
}
