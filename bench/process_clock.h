// The bench programs' clocks: the monotonic time, and the CPU time and voluntary context
// switches (wake-ups) of this process so far.
#pragma once

#include <sys/resource.h>

#include <ctime>

inline long long monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

inline double cpuSeconds(long* voluntarySwitches)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    *voluntarySwitches = usage.ru_nvcsw;
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}
