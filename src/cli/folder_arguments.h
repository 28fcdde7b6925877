#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hoarvale::cli {

// Why a folder named on the command line is refused before anything is read or written: its name ends in a dot or
// a space that the system drops, so the folder checked and the paths joined to it would name different things.
// None when it is taken as given.
std::optional<std::string> FolderArgumentProblem(std::string_view folder);

}  // namespace hoarvale::cli
