#pragma once

#include <string>

#include <benchmark/benchmark.h>

#include "app/main_window.h"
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

}  // namespace hoarvale::bench
