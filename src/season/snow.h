#pragma once

#include <cstdint>

namespace hoarvale::season {

// The generator behind the slightly varied snow greys. Every winter result of a run depends on how many snow
// entries came before it, so the program keeps one generator for the whole process, starting at 1 and never
// reseeded, and passes it to every conversion.
class SnowGenerator {
public:
    // Advances the state and returns a value from 0 to 32767.
    std::uint32_t Draw();

    std::uint32_t State() const { return state_; }

private:
    std::uint32_t state_ = 1;
};

}  // namespace hoarvale::season
