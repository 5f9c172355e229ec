/*
 * Compares SHA-256 hex digests with known values, using a fresh hash for each message.
 */
#include "platform/Sha256.h"

#include <gtest/gtest.h>

TEST (Sha256, PublishedDigestsWholeAndInPieces)
{
    // An empty list means finishing without an update. The last message is 32 + 24 = 56 bytes:
    // with the padding byte and the 8-byte length it needs 65, so the padding spills into a second
    // 64-byte block.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        { {}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { { "abc" }, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { { "a", "", "bc" }, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { { "abcdbcdecdefdefgefghfghighijhijk", "ijkljklmklmnlmnomnopnopq" }, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
    };
    for (const auto& [pieces, expected] : cases)
    {
        Sha256 hash;
        for (const auto& piece : pieces)
            hash.update (piece.data(), piece.size());
        EXPECT_EQ (hash.finishHex(), expected);
    }

    // A million "a": many blocks, one update.
    const std::string million (1000000, 'a');
    Sha256 hash;
    hash.update (million.data(), million.size());
    EXPECT_EQ (hash.finishHex(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}
