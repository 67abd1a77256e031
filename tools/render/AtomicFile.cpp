#include "AtomicFile.h"

#include "Failure.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tessrender
{
// The temporary file's descriptor and the first failure on it.
struct AtomicFile::State
{
    int descriptor = -1;
    int error = 0; // errno of the first failure, or -1 for one without a cause

    // Keeps the first failure; 0 is none.
    void fail (int cause)
    {
        if (error == 0)
            error = cause;
    }
};

namespace
{
// The system's words for a failure, as the rest of a message: "permission denied".
juce::String describe (int error)
{
    switch (error)
    {
        case -1: return {};
        case ENOENT: return "no such folder";
        case EISDIR: return "it is a folder";
        default: break;
    }
    juce::String text (std::strerror (error));
    return text.substring (0, 1).toLowerCase() + text.substring (1);
}

[[noreturn]] void cannotWrite (const juce::File& target, int error)
{
    const auto cause = describe (error);
    runError ("cannot write " + target.getFullPathName() + (cause.isEmpty() ? "" : ": " + cause));
}

// Writes all of data at offset, through interruptions and short writes. Returns 0, or
// the errno of the failure (-1 when the system gave none).
int writeAt (int descriptor, const char* data, size_t size, juce::int64 offset)
{
    while (size > 0)
    {
        const auto written = ::pwrite (descriptor, data, size, static_cast<off_t> (offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return -1;
        data += written;
        size -= static_cast<size_t> (written);
        offset += written;
    }
    return 0;
}

// A buffered stream on the temporary file that writes with the file's own descriptor, so
// that every failure is seen, with its cause, and kept in the shared state. Seeking (as
// writers do to finish their headers) writes out the buffer first.
class Stream final : public juce::OutputStream
{
public:
    explicit Stream (std::shared_ptr<AtomicFile::State> fileState) : state (std::move (fileState)) {}
    ~Stream() override { flushBuffer(); }

    void flush() override { flushBuffer(); }

    bool setPosition (juce::int64 newPosition) override
    {
        if (! flushBuffer() || newPosition < 0)
            return false;
        position = start = newPosition;
        return true;
    }

    juce::int64 getPosition() override { return position; }

    bool write (const void* data, size_t size) override
    {
        if (state->error != 0)
            return false;
        if (buffer.size() + size > kBufferSize && ! flushBuffer())
            return false;
        if (size >= kBufferSize)
        {
            if (const int error = writeAt (state->descriptor, static_cast<const char*> (data), size, start); error != 0)
            {
                state->fail (error);
                return false;
            }
            position = start += static_cast<juce::int64> (size);
            return true;
        }
        buffer.insert (buffer.end(), static_cast<const char*> (data), static_cast<const char*> (data) + size);
        position += static_cast<juce::int64> (size);
        return true;
    }

private:
    static constexpr size_t kBufferSize = 1 << 16;

    bool flushBuffer()
    {
        if (buffer.empty())
            return state->error == 0;
        if (state->error == 0)
            state->fail (writeAt (state->descriptor, buffer.data(), buffer.size(), start));
        start += static_cast<juce::int64> (buffer.size());
        buffer.clear();
        return state->error == 0;
    }

    std::shared_ptr<AtomicFile::State> state;
    std::vector<char> buffer;
    juce::int64 start = 0;    // where the buffer goes in the file
    juce::int64 position = 0; // start plus what the buffer holds
};
} // namespace

AtomicFile::AtomicFile (const juce::File& target)
    : destination (target),
      temporary (target.getSiblingFile ("." + target.getFileName() + ".partial-"
                                        + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()))),
      state (std::make_shared<State>())
{
    requireWritable (target);
    state->descriptor = ::open (temporary.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (state->descriptor < 0)
        cannotWrite (destination, errno);
}

AtomicFile::~AtomicFile()
{
    if (state->descriptor >= 0)
        ::close (state->descriptor);
    if (! committed)
        ::unlink (temporary.getFullPathName().toRawUTF8());
}

std::unique_ptr<juce::OutputStream> AtomicFile::createStream() { return std::make_unique<Stream> (state); }

void AtomicFile::readBack (juce::int64 offset, void* data, size_t size)
{
    const auto got = ::pread (state->descriptor, data, size, static_cast<off_t> (offset));
    if (got != static_cast<ssize_t> (size))
        cannotWrite (destination, got < 0 ? errno : -1);
}

void AtomicFile::overwrite (juce::int64 offset, const void* data, size_t size)
{
    if (state->error == 0)
        state->fail (writeAt (state->descriptor, static_cast<const char*> (data), size, offset));
    if (state->error != 0)
        failed();
}

void AtomicFile::failed() { cannotWrite (destination, state->error != 0 ? state->error : -1); }

void AtomicFile::commit()
{
    // On the disk before it takes the target's name: a crash right after the rename must
    // not leave an empty or partial file under it.
    if (state->error == 0 && ::fsync (state->descriptor) != 0)
        state->fail (errno);
    if (::close (state->descriptor) != 0)
        state->fail (errno != 0 ? errno : -1);
    state->descriptor = -1;
    if (state->error != 0)
        failed();
    if (::rename (temporary.getFullPathName().toRawUTF8(), destination.getFullPathName().toRawUTF8()) != 0)
        cannotWrite (destination, errno);
    committed = true;
}

void requireWritable (const juce::File& target)
{
    if (target.isDirectory())
        runError ("cannot write " + target.getFullPathName() + ": it is a folder");
    if (! target.getParentDirectory().isDirectory())
        cannotWrite (target, ENOENT);
}

void writeBytes (const juce::File& target, const juce::MemoryBlock& data)
{
    AtomicFile out (target);
    {
        auto stream = out.createStream();
        if (! stream->write (data.getData(), data.getSize()))
            out.failed();
    }
    out.commit();
}
} // namespace tessrender
