#pragma once

#include <optional>
#include <string_view>

namespace hoarvale {

// The two seasons a summer texture can be turned into.
enum class Season { Winter, Fall };

// The letter that replaces 's' at index 6 of a texture name.
constexpr char SeasonLetter(Season season) { return season == Season::Winter ? 'w' : 'f'; }

constexpr std::string_view SeasonName(Season season) { return season == Season::Winter ? "winter" : "fall"; }

// "winter" or "fall", as typed on a command line; anything else is no season.
std::optional<Season> SeasonFromName(std::string_view name);

}  // namespace hoarvale
