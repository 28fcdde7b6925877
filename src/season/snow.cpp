#include "season/snow.h"

namespace hoarvale::season {

std::uint32_t SnowGenerator::Draw()
{
    state_ = state_ * 22695477u + 1u;  // Unsigned arithmetic wraps modulo 2^32 by definition.
    return (state_ >> 16) & 0x7FFFu;
}

}  // namespace hoarvale::season
