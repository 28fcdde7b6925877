#pragma once

#include <cstdint>

namespace hoarvale {

// The generator behind the slightly varied snow greys. Every winter result of a run depends on how many snow
// entries came before it, so the state is kept for the whole process rather than per conversion.
class SnowGenerator {
public:
    // Advances the state and returns a value from 0 to 32767.
    std::uint32_t Draw();

    std::uint32_t State() const { return state_; }

private:
    std::uint32_t state_ = 1;
};

// The one generator of this process; it starts at 1 and is never reseeded.
SnowGenerator &ProcessSnowGenerator();

}  // namespace hoarvale
