// Selecting a texture must survive any bytes under a listed name: the selection ends in an error whose message is
// one of the platform's, or gives the results that the command line's file conversion writes for the same file and
// numbers, each of which loads as a bitmap. A selection that holds only the front of the file must come to the same
// verdict and write the same results. The first three bytes of an input choose the two numbers and whether the
// file is named in another letter case than the selection asks for; the rest is the file.
// Anything else (a crash, another message, a result that differs or does not load) is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "batch/selection.h"
#include "platform/bitmap/bitmap_decode.h"
#include "texture_file/texture_file.h"

namespace {

namespace fs = std::filesystem;

// A folder of this process's own for the file under the listed name, removed again when the process ends.
class ScratchFolder {
public:
    ScratchFolder()
    {
        const char *base = std::getenv("TMPDIR");
        path_ = fs::path(base != nullptr && base[0] != '\0' ? base : "/tmp") /
                ("hoarvale-selection-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(path_);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const fs::path &path() const { return path_; }

private:
    fs::path path_;
};

const fs::path &Folder()
{
    static const ScratchFolder folder;
    return folder.path();
}

std::vector<std::uint8_t> ReadAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const hoarvale::season::SeasonNumbers numbers{static_cast<std::int8_t>(data[0]) * 2,
                                                  static_cast<std::int8_t>(data[1])};
    const bool otherCase = (data[2] & 1) != 0;
    const fs::path file = Folder() / (otherCase ? "010101S1.BMP" : "010101s1.bmp");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data + 3), static_cast<std::streamsize>(size - 3));
    }

    hoarvale::season::SnowGenerator snow;
    hoarvale::season::SnowGenerator frontSnow;
    hoarvale::batch::TextureSelection selection(snow);
    hoarvale::batch::TextureSelection front(frontSnow, hoarvale::texture_file::Holding::Front);
    const std::string listed = (Folder() / "010101s1.bmp").string();
    const hoarvale::batch::SelectOutcome outcome = selection.Select(listed, numbers);
    const hoarvale::batch::SelectOutcome frontOutcome = front.Select(listed, numbers);
    Check(outcome.error.has_value() == frontOutcome.error.has_value());
    if (outcome.error) {
        const std::string message = outcome.error->Message();
        Check(message == "Bitmap image is not valid" || message == "Stream read error" ||
              message == "Cannot open file " + file.string());
        Check(frontOutcome.error->Message() == message);
    } else {
        Check(outcome.converted && selection.Path() == file.string());
        Check(frontOutcome.converted && front.Path() == file.string());
        // The command line's conversion of the file, with a snow sequence at the same start.
        hoarvale::season::SnowGenerator again;
        for (const hoarvale::season::Season season : hoarvale::season::kSeasons) {
            const fs::path converted = Folder() / "converted.bmp";
            Check(hoarvale::texture_file::RewriteTexture(file, converted, season, numbers.Of(season), again).Ok());
            const std::vector<std::uint8_t> expected = ReadAll(converted);
            const auto result = selection.Result(season);
            Check(std::vector<std::uint8_t>(result.begin(), result.end()) == expected);
            Check(!hoarvale::platform::CheckBitmap(result));
            // What the command line's batch writes, from the front it holds and the rest of the file.
            const fs::path written = Folder() / "written.bmp";
            Check(!front.WriteResult(season, written.string()));
            Check(ReadAll(written) == expected);
        }
        Check(snow.State() == again.State() && frontSnow.State() == again.State());
    }
    fs::remove(file);
    return 0;
}
