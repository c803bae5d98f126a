#include "platform/random_generator.h"

namespace panyon {

namespace {

std::uint64_t splitMix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

void RandomGenerator::reseed(std::uint32_t seed)
{
    state_ = splitMix(seed);
    if (state_ == 0) state_ = 1;  // xorshift must not start from zero
}

void RandomGenerator::queue(const std::vector<float>& values) { queue_.insert(queue_.end(), values.begin(), values.end()); }

float RandomGenerator::next()
{
    ++draws_;
    if (!queue_.empty()) {
        const float value = queue_.front();
        queue_.pop_front();
        return value;
    }
    if (strict_) throw RandomQueueEmpty{};
    // xorshift64* on the state; the top 24 bits make a float k / 2^24, exact in [0, 1).
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    const std::uint64_t bits = (state_ * 0x2545F4914F6CDD1Dull) >> 40;
    return static_cast<float>(bits) / 16777216.0f;
}

}  // namespace panyon
