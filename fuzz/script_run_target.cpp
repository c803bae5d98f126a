// The libFuzzer entry point for the whole replay tool: any bytes as a script, read, run
// through the program and its output checked (fuzz/script_checks.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/script_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    panyon::fuzz::checkScriptRun({data, size});
    return 0;
}
