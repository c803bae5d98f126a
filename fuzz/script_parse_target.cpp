// The libFuzzer entry point for the replay script reader alone: any bytes as a script, read
// and checked (fuzz/script_checks.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/script_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    panyon::fuzz::checkScriptReading({data, size});
    return 0;
}
