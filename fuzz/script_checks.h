// Checks of the replay tool on any bytes taken as a script, for the fuzzer and for replaying
// kept inputs. A failed check reports what broke on stderr and aborts, so that libFuzzer
// keeps the input as a crash and a replay fails.
#pragma once

#include <cstdint>
#include <span>

namespace panyon::fuzz {

// Reads the bytes as a script. A script that reads must give back every float it holds
// through the tool's own printing: the printed text reads again as the same float. So must
// every word of the bytes that reads as a number, wherever it stands. A script that does not
// read must be refused with a message of one short line that holds no control byte.
void checkScriptReading(std::span<const std::uint8_t> bytes);

// The longest play the script fuzzer lets a script ask for: some four hundred battle steps.
inline constexpr std::uint64_t kMostScriptWaitMs = 20000;

// As checkScriptReading, then runs a script that reads (when its waits add up to no more
// than mostWaitMs) through the whole program and checks what the tool prints: an exit
// status of the tool's, one JSON object a line, and every float in it printed so that it
// reads back as the same float; the error message, if any, as above.
void checkScriptRun(std::span<const std::uint8_t> bytes, std::uint64_t mostWaitMs = kMostScriptWaitMs);

}  // namespace panyon::fuzz
