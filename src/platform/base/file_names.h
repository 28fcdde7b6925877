#pragma once

#include <string_view>

// The one rule for the names a file may have inside a folder on this system.
namespace hoarvale::platform {

// Why a name does not stand for a file of its own in a folder here.
enum class NameProblem {
    None,
    // "." or "..", a path delimiter of any system, or a NUL: it names something outside the folder, or nothing.
    ReachesElsewhere,
    // On Windows one of ? * < > " | : or a control character: a pattern, a stream or no name at all.
    ForbiddenCharacter,
    // On Windows a device's name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, CONIN$, CONOUT$), with any
    // extension: the device, never a file.
    Device,
    // On Windows a name ending in a dot or a space, which the system drops: it opens the file of another name.
    OpensAnotherName,
};

// What keeps the name from standing for a file of its own here; NameProblem::None when nothing does.
NameProblem FileNameProblem(std::string_view name);

// Whether the last name of a path ends in a dot or a space that this system drops when it opens the path, so that
// it reaches another folder or file ("." and ".." excepted). Never on systems that keep such names.
bool EndsInDroppedCharacters(std::string_view path);

}  // namespace hoarvale::platform
