#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>

#include "cli/command_line.h"
#include "settings/locations.h"
#include "settings/stored_settings.h"

namespace hoarvale::cli {

// The subcommands, each given its words as its options read them, and below them what several share. Named
// Run...Command so they never read as the libraries' own runs they call (batch::RunBatch).
int RunConvertCommand(const Words &words, std::ostream &out, std::ostream &err, season::SnowGenerator &snow);
int RunBatchCommand(const Words &words, std::ostream &out, std::ostream &err, season::SnowGenerator &snow);
int RunListCommand(const Words &words, std::ostream &out, std::ostream &err, season::SnowGenerator &snow);
int RunSettingsCommand(const Words &words, std::ostream &out, std::ostream &err, season::SnowGenerator &snow);
int RunBackupsCommand(const Words &words, std::ostream &out, std::ostream &err, season::SnowGenerator &snow);
int RunRestoreCommand(const Words &words, std::ostream &out, std::ostream &err, season::SnowGenerator &snow);

// The text as one line that does nothing to a terminal: a backslash becomes "\\" (except on Windows, where it is
// the path delimiter and stays as it is), a line feed, carriage return and tab "\n", "\r" and "\t", and any other
// control character (C0, DEL, and C1 in UTF-8) or byte that is not part of valid UTF-8 "\xHH". Other UTF-8
// characters stay as they are, so names in any language read normally.
std::string Printable(std::string_view text);

// The texture folder, season numbers and destination the window would start with (settings::ReadStartingSettings), read
// from the per-user store without creating or writing anything. A store that cannot be read gives the message that says
// where and why; once it is read, each store that exists but could not be read, whose settings therefore count as
// missing, is warned about on err.
std::variant<settings::StartingSettings, std::string> LookUpStartingSettings(const settings::HostLocations &host,
                                                                             std::ostream &err);

// Why a folder named on the command line is refused before anything is read or written: its name ends in a dot or
// a space that the system drops, so the folder checked and the paths joined to it would name different things; or,
// where it must be there, it is not a folder. None when it is taken as given.
std::optional<std::string> FolderArgumentProblem(std::string_view folder, bool mustBeThere);

// What becomes of a batch's DIR when it is missing: the real run makes it, with its parents; a dry run only looks.
enum class MissingFolder { Make, OnlyLook };

// Whether DIR will take a batch's results: a folder that is there, or one that can be made with its parents. None
// when it will; else the message, which names DIR and says why not. Both kinds of run go through the same look, so
// a dry run fails where the real one would, with its message: each folder on the way is looked at as it is named,
// so that one that is a link leading nowhere is named as such, and for a folder to be made a dry run asks the one
// it would be made in whether this user may make it there.
std::optional<std::string> PrepareDestinationFolder(const std::string &folder, MissingFolder missing);

}  // namespace hoarvale::cli
