// The program's one random generator: 32-bit floats uniform in [0, 1), reseeded from the
// clock. Tests and the replay tool may queue the exact values the next draws return; a
// reseed keeps the queue.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace panyon {

class RandomGenerator {
public:
    RandomGenerator() { reseed(0); }

    // The next value: from the queue when values are queued, else generated.
    float next();
    void reseed(std::uint32_t seed);

    // Queue values for the next draws, in order.
    void queue(const std::vector<float>& values);
    std::size_t queued() const { return queue_.size(); }
    // Strict: once the queue is empty a draw is an error instead of a generated value.
    void setStrict(bool strict) { strict_ = strict; }
    std::uint64_t draws() const { return draws_; }

private:
    std::uint64_t state_ = 0;
    std::deque<float> queue_;
    bool strict_ = false;
    std::uint64_t draws_ = 0;
};

// Thrown by a strict generator that has run out of queued values.
struct RandomQueueEmpty {};

}  // namespace panyon
