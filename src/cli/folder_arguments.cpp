/*
 * Applies the platform's test for dropped trailing characters and, when it hits, builds a message
 * that quotes the folder as typed.
 */
#include "cli/folder_arguments.h"

#include "platform/base/file_names.h"

namespace hoarvale::cli {

std::optional<std::string> FolderArgumentProblem(std::string_view folder)
{
    if (!platform::EndsInDroppedCharacters(folder))
        return std::nullopt;
    return "'" + std::string(folder) +
           "' ends in a dot or a space, which Windows drops from a folder's name; name "
           "the folder without it";
}

}  // namespace hoarvale::cli
