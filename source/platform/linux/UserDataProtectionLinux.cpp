#include "platform/UserDataProtection.h"

#include "platform/ExclusiveFileMove.h"

#include <sodium.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Key = std::array<unsigned char, crypto_aead_xchacha20poly1305_ietf_KEYBYTES>;

constexpr unsigned char formatVersion = 1;
// Binds sealed data to this use: a blob sealed for anything else under the same key fails.
constexpr const char* associatedData = "korvane-account-tokens-v1";
constexpr size_t nonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t tagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;

bool sodiumReady()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once (once, []
        { ready = sodium_init() >= 0; });
    return ready;
}

/** Wipes the key when it goes out of scope. */
struct KeyHolder
{
    Key key {};
    bool valid = false;
    ~KeyHolder() { sodium_memzero (key.data(), key.size()); }
};

bool readExactly (int fd, unsigned char* data, size_t size)
{
    while (size > 0)
    {
        const auto got = ::read (fd, data, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= static_cast<size_t> (got);
    }
    return true;
}

void readKey (const juce::File& keyFile, KeyHolder& holder)
{
    // Not blocking: a pipe in the key's place would otherwise wait for a writer for ever.
    const int fd = ::open (keyFile.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;

    struct stat info
    {
    };
    // Only a regular file of this user, of exactly the key's size, is taken; a wider mode left
    // by a copy or a restore is narrowed again.
    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_uid == ::geteuid()
        && info.st_size == static_cast<off_t> (holder.key.size()))
    {
        if ((info.st_mode & 077) != 0)
            ::fchmod (fd, S_IRUSR | S_IWUSR);
        holder.valid = readExactly (fd, holder.key.data(), holder.key.size());
    }
    ::close (fd);
}

/** Makes a new key file unless one appears meanwhile; then reads whichever won. */
void createKey (const juce::File& keyFile, KeyHolder& holder)
{
    // Another process may be creating the same folders at this moment; the framework gives up on
    // the first one it loses, so look again.
    const auto folder = keyFile.getParentDirectory();
    for (int attempt = 0; attempt < 4 && ! folder.isDirectory(); ++attempt)
        folder.createDirectory();
    if (! folder.isDirectory())
        return;

    const auto temp = keyFile.getSiblingFile ("." + keyFile.getFileName() + "." + juce::Uuid().toString() + ".tmp");
    const auto tempPath = temp.getFullPathName();
    const int fd = ::open (tempPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return;

    KeyHolder fresh;
    randombytes_buf (fresh.key.data(), fresh.key.size());

    bool ok = ::fchmod (fd, S_IRUSR | S_IWUSR) == 0
              && ::write (fd, fresh.key.data(), fresh.key.size()) == static_cast<ssize_t> (fresh.key.size())
              && ::fsync (fd) == 0;
    ok = (::close (fd) == 0) && ok;

    // Written whole before it gets its name, so another process never reads half a key; the
    // move refuses to replace a key that another process made first.
    if (! ok || ! moveFileIfTargetAbsent (temp, keyFile))
        ::unlink (tempPath.toRawUTF8());

    readKey (keyFile, holder);
}
} // namespace

UserDataProtection::UserDataProtection (juce::File keyFolderToUse)
    : keyFolder (std::move (keyFolderToUse))
{
}

std::optional<juce::MemoryBlock> UserDataProtection::protect (const juce::MemoryBlock& plain) const
{
    if (! sodiumReady() || keyFolder == juce::File())
        return std::nullopt;

    const auto keyFile = keyFolder.getChildFile (keyFileName);
    KeyHolder holder;
    readKey (keyFile, holder);
    if (! holder.valid)
    {
        // Another process may have made the key since the read; createKey reads whichever won.
        if (keyFile.exists())
            readKey (keyFile, holder);
        else
            createKey (keyFile, holder);
    }
    if (! holder.valid)
        return std::nullopt;

    juce::MemoryBlock sealed (1 + nonceBytes + plain.getSize() + tagBytes);
    auto* out = static_cast<unsigned char*> (sealed.getData());
    out[0] = formatVersion;
    randombytes_buf (out + 1, nonceBytes);

    unsigned long long cipherLength = 0;
    const auto* ad = reinterpret_cast<const unsigned char*> (associatedData);
    if (crypto_aead_xchacha20poly1305_ietf_encrypt (out + 1 + nonceBytes, &cipherLength,
            static_cast<const unsigned char*> (plain.getData()), plain.getSize(), ad, std::strlen (associatedData),
            nullptr, out + 1, holder.key.data())
        != 0)
        return std::nullopt;

    sealed.setSize (1 + nonceBytes + static_cast<size_t> (cipherLength));
    return sealed;
}

std::optional<juce::MemoryBlock> UserDataProtection::unprotect (const juce::MemoryBlock& sealed) const
{
    if (! sodiumReady() || keyFolder == juce::File())
        return std::nullopt;

    const auto* in = static_cast<const unsigned char*> (sealed.getData());
    if (sealed.getSize() < 1 + nonceBytes + tagBytes || in[0] != formatVersion)
        return std::nullopt;

    KeyHolder holder;
    readKey (keyFolder.getChildFile (keyFileName), holder);
    if (! holder.valid)
        return std::nullopt;

    const auto cipherLength = sealed.getSize() - 1 - nonceBytes;
    juce::MemoryBlock plain (cipherLength - tagBytes);
    unsigned long long plainLength = 0;
    const auto* ad = reinterpret_cast<const unsigned char*> (associatedData);
    if (crypto_aead_xchacha20poly1305_ietf_decrypt (static_cast<unsigned char*> (plain.getData()), &plainLength, nullptr,
            in + 1 + nonceBytes, cipherLength, ad, std::strlen (associatedData), in + 1, holder.key.data())
        != 0)
        return std::nullopt;

    plain.setSize (static_cast<size_t> (plainLength));
    return plain;
}
