#pragma once

namespace hoarvale::platform::keys {

// The control characters the keyboard offers to an edit control's key filter.
inline constexpr char Backspace = 8;
inline constexpr char Tab = 9;
inline constexpr char LineFeed = 10;
inline constexpr char CarriageReturn = 13;
inline constexpr char Escape = 27;
inline constexpr char Delete = 127;

}  // namespace hoarvale::platform::keys
