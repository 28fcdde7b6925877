/*
 * Matches file names against lists of wildcard masks and orders names for display. MatchesMask
 * tries the masks from left to right until MatchesOne accepts one.
 */
#include "platform/files/file_masks.h"

#include <algorithm>

#include "platform/base/sysutils.h"

namespace hoarvale::platform {

namespace {

// Matching with backtracking to the last '*': linear in practice, and never recursive, so a long mask of stars
// cannot exhaust the stack.
bool MatchesOne(std::string_view name, std::string_view mask)
{
    std::size_t n = 0;
    std::size_t m = 0;
    std::size_t starMask = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || LowerCaseChar(mask[m]) == LowerCaseChar(name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (starMask != std::string_view::npos) {
            // Lets the last star take one more character and retries the mask after it. With "aab"
            // and "*ab", 'b' fails on the second 'a', so the star takes the first 'a' and "ab"
            // then matches.
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left over match an empty run, so "abc*" accepts "abc".
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask)
{
    while (true) {
        const std::size_t separator = mask.find(';');
        // Without a separator, substr up to npos takes the whole rest. An empty mask, as after a
        // final ';', matches only an empty name.
        if (MatchesOne(name, mask.substr(0, separator)))
            return true;
        if (separator == std::string_view::npos)
            return false;
        mask.remove_prefix(separator + 1);
    }
}

bool FileNameLess(std::string_view a, std::string_view b)
{
    if (!SameText(a, b))
        return LessText(a, b);
    return a < b;
}

}  // namespace hoarvale::platform
