// How the bench times one full repaint of a window with its transfer to the X server, the
// same for the game and for every yardstick beside it: 200 repaints to warm up, then 201
// timed one by one from the start of the paint until the server has taken the picture in;
// their median is printed as "full-repaint-with-transfer-ms MS". One repaint alone, not a
// mean over many: a mean takes in the few that the scheduler delays, which differ from run
// to run far more than the repaint itself.
#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

#include "process_clock.h"

// `repaintAndWait` paints the whole window, sends it and returns once the server has it.
template <class RepaintAndWait>
void printFullRepaintWithTransfer(RepaintAndWait&& repaintAndWait)
{
    constexpr int kWarm = 200, kTimed = 201;
    for (int i = 0; i < kWarm; ++i) repaintAndWait();
    std::vector<double> milliseconds;
    milliseconds.reserve(kTimed);
    for (int i = 0; i < kTimed; ++i) {
        const long long begin = monotonicNanoseconds();
        repaintAndWait();
        milliseconds.push_back(static_cast<double>(monotonicNanoseconds() - begin) / 1e6);
    }
    std::nth_element(milliseconds.begin(), milliseconds.begin() + kTimed / 2, milliseconds.end());
    std::printf("full-repaint-with-transfer-ms %.4f\n", milliseconds[kTimed / 2]);
    std::fflush(stdout);
}
