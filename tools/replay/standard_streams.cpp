/*
 * Stream buffers that read and write a file descriptor directly, each through its own 64 KiB
 * buffer. Input refills in underflow; output gathers bytes through overflow and xsputn, and drain
 * is the one place that writes them out. Both repeat a call that was interrupted or not ready, and
 * keep the errno of any other failure in error_, after which they make no further read or write.
 */
#include "tools/replay/standard_streams.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace panyon::replay {

namespace {

constexpr std::size_t kBufferBytes = 1 << 16;

// A descriptor that is not ready (one left in non-blocking mode by whoever started the
// tool) is waited for, natively; Node's file system has no wait, so it is simply tried again.
void waitUntilReady(int descriptor, short events)
{
#ifdef __EMSCRIPTEN__
    (void)descriptor;
    (void)events;
#else
    pollfd ready{descriptor, events, 0};
    // Waits without a time limit. The result is ignored because the caller repeats its read or
    // write anyway.
    poll(&ready, 1, -1);
#endif
}

bool tryAgain(int error) { return error == EINTR || error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

DescriptorInput::DescriptorInput(int descriptor) : descriptor_(descriptor), buffer_(kBufferBytes) {}

DescriptorInput::int_type DescriptorInput::underflow()
{
    if (error_ != 0) return traits_type::eof();
    for (;;) {
        const ssize_t got = read(descriptor_, buffer_.data(), buffer_.size());
        if (got > 0) {
            setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
            // Going through to_int_type keeps a byte of 0xFF distinct from eof.
            return traits_type::to_int_type(buffer_[0]);
        }
        if (got == 0) return traits_type::eof();
        if (!tryAgain(errno)) {
            error_ = errno;
            return traits_type::eof();
        }
        if (errno != EINTR) waitUntilReady(descriptor_, POLLIN);
    }
}

DescriptorOutput::DescriptorOutput(int descriptor) : descriptor_(descriptor), buffer_(kBufferBytes)
{
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

// A failure here can no longer be asked for through error(), so flush beforehand where the result
// matters.
DescriptorOutput::~DescriptorOutput() { drain(); }

bool DescriptorOutput::drain()
{
    const char* at = pbase();
    const char* end = pptr();
    // A write may take only part of the bytes, so at moves on by what was taken and the rest goes
    // round again.
    while (error_ == 0 && at < end) {
        const ssize_t put = write(descriptor_, at, static_cast<std::size_t>(end - at));
        if (put >= 0) {
            at += put;
        } else if (!tryAgain(errno)) {
            error_ = errno;
        } else if (errno != EINTR) {
            waitUntilReady(descriptor_, POLLOUT);
        }
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type byte)
{
    if (!drain()) return traits_type::eof();
    // An eof argument asks for a flush alone, and not_eof turns it into a value that reports
    // success.
    if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
    *pptr() = traits_type::to_char_type(byte);
    pbump(1);
    return byte;
}

std::streamsize DescriptorOutput::xsputn(const char* bytes, std::streamsize count)
{
    std::streamsize done = 0;
    while (done < count) {
        // drain leaves the buffer empty even when it fails, so without this test later bytes would
        // be accepted and lost.
        if (error_ != 0) return done;
        if (pptr() == epptr() && !drain()) return done;
        const std::streamsize room = epptr() - pptr();
        // Starting from an empty buffer, 100000 bytes go in as 65536, then a drain, then 34464.
        const std::streamsize now = std::min(room, count - done);
        std::memcpy(pptr(), bytes + done, static_cast<std::size_t>(now));
        pbump(static_cast<int>(now));
        done += now;
    }
    return done;
}

int DescriptorOutput::sync() { return drain() ? 0 : -1; }

std::string describeStreamError(int error)
{
    switch (error) {
    case EBADF: return "it is closed";
    case EISDIR: return "it is a folder";
    case EPIPE: return "the reader has gone (broken pipe)";
    case ENOSPC: return "no space is left on the device";
    case EFBIG: return "the file has grown too large";
    case EIO: return "an input or output error";
    case EINVAL: return "it cannot be read or written";
    default: return std::strerror(error);
    }
}

void writeFailuresInsteadOfSignals() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace panyon::replay
