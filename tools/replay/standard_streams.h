// The tool's standard input and output, read and written through the file descriptors
// themselves, so that a failed read or write is seen with its reason and reported the same
// way in the native and the WebAssembly build (where Node carries out the reads and writes).
#pragma once

#include <streambuf>
#include <string>
#include <vector>

namespace panyon::replay {

// Reads a descriptor. A failed read ends the stream as its end would; error() then says why.
class DescriptorInput : public std::streambuf {
public:
    explicit DescriptorInput(int descriptor);
    // The errno of the failed read, or 0.
    int error() const { return error_; }

protected:
    int_type underflow() override;

private:
    int descriptor_;
    std::vector<char> buffer_;
    int error_ = 0;
};

// Writes a descriptor through a buffer. Once a write has failed, every later one fails too
// (the stream goes bad) and error() says why.
class DescriptorOutput : public std::streambuf {
public:
    explicit DescriptorOutput(int descriptor);
    ~DescriptorOutput() override;
    DescriptorOutput(const DescriptorOutput&) = delete;
    DescriptorOutput& operator=(const DescriptorOutput&) = delete;
    int error() const { return error_; }

protected:
    int_type overflow(int_type byte) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int sync() override;

private:
    bool drain();

    int descriptor_;
    std::vector<char> buffer_;
    int error_ = 0;
};

// Why a read or write failed, in words that are the same in both builds.
std::string describeStreamError(int error);

// A broken pipe is a failed write like any other: the reader going away does not end the
// tool by a signal (Node never does), so both builds say so and end with the same status.
void writeFailuresInsteadOfSignals();

}  // namespace panyon::replay
