#include "platform/PrivateFile.h"
#include "platform/linux/WriteAll.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

bool replaceFileWithPrivateContent (const juce::File& target, const juce::MemoryBlock& content)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    const auto temp = target.getSiblingFile ("." + target.getFileName() + "." + juce::Uuid().toString() + ".tmp");
    const auto tempPath = temp.getFullPathName();

    const int fd = ::open (tempPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;

    // The mode given to open() is narrowed by the umask, never widened; set it exactly.
    bool ok = ::fchmod (fd, S_IRUSR | S_IWUSR) == 0
              && PlatformLinux::writeAll (fd, content.getData(), content.getSize())
              && ::fsync (fd) == 0;
    ok = (::close (fd) == 0) && ok;

    if (ok && ::rename (tempPath.toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return true;

    ::unlink (tempPath.toRawUTF8());
    return false;
}

juce::File createPrivateFolder (const juce::File& parent, const juce::String& prefix)
{
    if (! parent.isDirectory())
        return {};

    // mkdtemp makes the folder with mode 0700 under a name no one else can have taken.
    auto pattern = parent.getChildFile (prefix + "XXXXXX").getFullPathName().toStdString();
    if (::mkdtemp (pattern.data()) == nullptr)
        return {};
    return juce::File (juce::String (juce::CharPointer_UTF8 (pattern.c_str())));
}
