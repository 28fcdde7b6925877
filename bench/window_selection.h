#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/main_window.h"
#include "cli/command_line.h"
#include "platform/gui/file_list_box.h"
#include "platform/gui/image.h"

namespace hoarvale::bench {

// Selects the two textures in turn in the window, each with its three previews painted, as a user clicking between
// them sees it; the window's selection timed as the benchmarks compare it with the command line's conversion.
inline void TimeSelections(benchmark::State &state, const std::string &first, const std::string &second)
{
    app::TForm1 window(nullptr);
    window.show();
    const std::string names[] = {first, second};
    int next = 0;
    for (auto _ : state) {
        window.FileListBox1->SetFileName(names[next]);
        next = 1 - next;
        for (platform::TImage *preview : {window.Image1, window.Image2, window.Image3})
            preview->Repaint();
    }
    if (window.SourceFile.empty())
        state.SkipWithError("nothing was selected");
}

// The command line's conversion of the texture to both seasons, into the folder: what the window's selection is
// compared with.
inline void TimeConversions(benchmark::State &state, const std::string &source, const std::filesystem::path &folder)
{
    const std::string winter = (folder / "010101w1.bmp").string();
    const std::string fall = (folder / "010101f1.bmp").string();
    season::SnowGenerator snow;
    std::ostringstream out;
    std::ostringstream err;
    for (auto _ : state) {
        const std::vector<std::string_view> toWinter{"convert", "winter", "70", source, winter};
        const std::vector<std::string_view> toFall{"convert", "fall", "12", source, fall};
        if (cli::RunCommandLine(toWinter, out, err, snow) != 0 || cli::RunCommandLine(toFall, out, err, snow) != 0)
            state.SkipWithError("conversion failed");
    }
}

}  // namespace hoarvale::bench
