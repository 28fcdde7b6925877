#pragma once

#include <optional>
#include <string>

namespace hoarvale::cli {

// What becomes of a batch's DIR when it is missing: the real run makes it, with its parents; a dry run only looks.
enum class MissingFolder { Make, OnlyLook };

// Whether DIR will take a batch's results: a folder that is there, or one that can be made with its parents. None
// when it will; else the message, which names DIR and says why not. Both kinds of run go through the same look, so
// a dry run fails where the real one would, with its message: each folder on the way is looked at as it is named,
// so that one that is a link leading nowhere is named as such, and for a folder to be made a dry run asks the one
// it would be made in whether this user may make it there.
std::optional<std::string> PrepareDestinationFolder(const std::string &folder, MissingFolder missing);

}  // namespace hoarvale::cli
