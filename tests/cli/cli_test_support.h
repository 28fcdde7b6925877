#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bitmap8.h"
#include "cli/command_line.h"
#include "support/bytes.h"
#include "support/processes.h"
#include "texture_file/texture_file.h"

namespace hoarvale::testing {

// The word with a leading "@" standing for the folder, so rows of a table can name files in a test's own folder.
inline std::string InFolder(const std::filesystem::path &folder, const std::string &word)
{
    if (word == "@")
        return folder.string();
    return word.starts_with("@/") ? (folder / word.substr(2)).string() : word;
}

inline std::vector<std::string> InFolder(const std::filesystem::path &folder, std::vector<std::string> words)
{
    for (std::string &word : words)
        word = InFolder(folder, word);
    return words;
}

// Runs the command line in this process, as the program does with these words after its name, with the given
// snow generator standing in for the process's one.
inline ProcessResult RunInProcess(const std::vector<std::string> &words, season::SnowGenerator &snow)
{
    const std::vector<std::string_view> arguments(words.begin(), words.end());
    std::ostringstream out;
    std::ostringstream err;
    ProcessResult result;
    result.exitCode = cli::RunCommandLine(arguments, out, err, snow);
    result.out = out.str();
    result.err = err.str();
    return result;
}

// The same with a fresh generator, as a new process starts with.
inline ProcessResult RunInProcess(const std::vector<std::string> &words)
{
    season::SnowGenerator snow;
    return RunInProcess(words, snow);
}

// The line a usage error ends with, naming where to read how to call the command (or the program, for none).
inline std::string TryHelp(std::string_view command = {})
{
    return "Try 'hoarvale " + (command.empty() ? std::string() : std::string(command) + " ") + "--help'.\n";
}

// A 4x4 texture whose entries all turn to snow at threshold 105, except entry 1, which is bluish and stays.
inline Bytes SnowyTexture()
{
    tools::Bitmap8 bitmap;
    bitmap.width = bitmap.height = 4;
    bitmap.palette.fill(season::PaletteEntry{60, 100, 90, 0});
    bitmap.palette[1] = season::PaletteEntry{200, 10, 10, 0};
    bitmap.pixels.assign(16, 0xFF);
    return tools::EncodeBitmap8(bitmap);
}

// The first six entries of SnowyTexture's winter variant at threshold 105 from a fresh generator: snow greys, with
// entry 1 kept as it was since it draws nothing.
inline Bytes FreshWinterEntries()
{
    Bytes expected = SnowyTexture();
    expected.resize(season::kHeaderBytes + 6 * 4);
    const std::uint8_t greys[] = {249, 0, 245, 253, 245, 239};
    for (std::size_t i = 0; i < std::size(greys); ++i)
        if (i != 1)
            std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(season::kHeaderBytes + i * 4), 3, greys[i]);
    return expected;
}

}  // namespace hoarvale::testing
