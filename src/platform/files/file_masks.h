#pragma once

#include <string_view>

// File names compare as SameText (sysutils.h) compares texts: ASCII letters without regard to case.
namespace hoarvale::platform {

// Whether a file name matches a mask in which '?' stands for any one character and '*' for any run of characters,
// ASCII letters compared without regard to case. Several masks may be given separated by ';'.
bool MatchesMask(std::string_view name, std::string_view mask);

// Orders file names for the lists: without regard to case first, then by their bytes so that the order is total.
bool FileNameLess(std::string_view a, std::string_view b);

}  // namespace hoarvale::platform
