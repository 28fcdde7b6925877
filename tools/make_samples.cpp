// Writes the summer sample textures for the names in a texture list: 256x256, 8-bit, 256 colours, with terrain-like
// colour tables (grass, fields, forest, town, and bluish water) so that every season rule has something to act on.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bitmap8.h"

namespace {

using hoarvale::season::PaletteEntry;
using hoarvale::tools::Bitmap8;

// Side of the square texture and also the row stride: Noise and MakeTexture both address pixel (x,
// y) as y * kSize + x, so their arrays must keep the same size.
constexpr int kSize = 256;

// Palette bands: each kind of ground owns a run of indices with shades from dark to light.
struct Band {
    int first;
    int count;
    int red, green, blue;        // Darkest shade.
    // The last shade gets the full amount: grass red runs from 40 at index 0 to 120 at index 63,
    // before the tint.
    int redUp, greenUp, blueUp;  // Added across the band.
};
// The five bands adjoin without overlapping and cover indices 0 to 254, leaving 255 for kConcrete.
// Changing a count means moving the bands after it.
constexpr Band kGrass{0, 64, 40, 70, 20, 80, 110, 40};
constexpr Band kFields{64, 48, 110, 90, 40, 120, 110, 60};
constexpr Band kForest{112, 48, 15, 40, 10, 40, 60, 25};
constexpr Band kTown{160, 48, 90, 85, 80, 140, 135, 130};
constexpr Band kWater{208, 47, 10, 40, 90, 40, 60, 110};
constexpr int kConcrete = 255;  // Roads and runways; also puts 0xFF bytes into the pixel data.

// A deterministic generator: the same seed and the same sequence of calls give the same values, so
// adding or reordering draws changes what follows.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits, as many as a double holds exactly, so the result is at least 0 and
    // below 1.
    double Unit() { return static_cast<double>(Next() >> 11) / static_cast<double>(1ull << 53); }
    // Gives 0 to limit - 1; limit must be positive, since it is the divisor.
    int Below(int limit) { return static_cast<int>(Next() % static_cast<std::uint64_t>(limit)); }

private:
    std::uint64_t state_;
};

// Mixes in each byte by xor and then multiplication, so the order of characters matters. Reading
// them as unsigned char keeps bytes above 127 from being sign-extended.
std::uint64_t Seed(const std::string &name)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : name)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

std::uint8_t Channel(int value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

void FillBand(Bitmap8 &bitmap, const Band &band, Random &random)
{
    // One draw from -10 to 10 shifts the whole band, in full on green and by half on red, so
    // textures differ in hue while shades stay in order.
    const int tint = random.Below(21) - 10;
    for (int i = 0; i < band.count; ++i) {
        // Runs from 0 at the first shade to 1 at the last; a band of one shade would otherwise
        // divide by zero.
        const double t = band.count > 1 ? static_cast<double>(i) / (band.count - 1) : 0.0;
        bitmap.palette[band.first + i] =
            hoarvale::season::PaletteEntry{Channel(band.blue + static_cast<int>(band.blueUp * t)),
                                           Channel(band.green + static_cast<int>(band.greenUp * t) + tint),
                                           Channel(band.red + static_cast<int>(band.redUp * t) + tint / 2), 0};
    }
}

// Smooth value noise on a coarse grid, so the ground forms patches rather than speckle.
std::vector<double> Noise(Random &random, int cells)
{
    // One more point than cells each way, because the last cell also reads its far edge: with 32
    // cells, x = 255 gives gx = 31.875 and reads columns 31 and 32.
    std::vector<double> grid((cells + 1) * (cells + 1));
    for (double &value : grid)
        value = random.Unit();
    std::vector<double> field(kSize * kSize);
    const double scale = static_cast<double>(cells) / kSize;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double gx = x * scale, gy = y * scale;
            const int ix = static_cast<int>(gx), iy = static_cast<int>(gy);
            const double fx = gx - ix, fy = gy - iy;
            const auto at = [&](int cx, int cy) { return grid[cy * (cells + 1) + cx]; };
            // Blends along x on the cell's upper and lower edges, then along y between them. With
            // 32 cells, x = 100 gives gx = 12.5, an even mix of columns 12 and 13.
            const double top = at(ix, iy) * (1 - fx) + at(ix + 1, iy) * fx;
            const double bottom = at(ix, iy + 1) * (1 - fx) + at(ix + 1, iy + 1) * fx;
            field[y * kSize + x] = top * (1 - fy) + bottom * fy;
        }
    }
    return field;
}

// Everything random comes from one generator seeded by the name, so a name gives the same picture
// on each run, wherever it stands in the list.
Bitmap8 MakeTexture(const std::string &name)
{
    Random random(Seed(name));
    Bitmap8 bitmap;
    bitmap.width = bitmap.height = kSize;
    for (const Band &band : {kGrass, kFields, kForest, kTown, kWater})
        FillBand(bitmap, band, random);
    bitmap.palette[kConcrete] = hoarvale::season::PaletteEntry{200, 205, 210, 0};

    // Ground uses 4 to 8 cells for broad patches; shade uses 32 for finer variation within them.
    const std::vector<double> ground = Noise(random, 4 + random.Below(5));
    const std::vector<double> shade = Noise(random, 32);
    // Lies between 0.12 and 0.32, below the 0.4 grass limit, so the grass range is never empty.
    const double waterLevel = 0.12 + 0.2 * random.Unit();
    const int road = random.Below(kSize - 8) + 4;
    bitmap.pixels.resize(kSize * kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double g = ground[y * kSize + x];
            const Band &band = g < waterLevel ? kWater
                               : g < 0.4      ? kGrass
                               : g < 0.6      ? kFields
                               : g < 0.85     ? kForest
                                              : kTown;
            // Shade picks the entry within the band: 0.5 in fields gives 64 + 24 = 88. The min
            // keeps the index from running into the next band.
            int index = band.first + std::min(band.count - 1, static_cast<int>(shade[y * kSize + x] * band.count));
            // Roads are three pixels wide and stop at water. With road = 100 they cover columns 99
            // to 101 and rows 155 to 157.
            if (band.first != kWater.first && (std::abs(x - road) < 2 || std::abs(y - (kSize - road)) < 2))
                index = kConcrete;
            bitmap.pixels[y * kSize + x] = static_cast<std::uint8_t>(index);
        }
    }
    return bitmap;
}

// A list line names a file inside the output folder; anything that could lead elsewhere is refused.
bool IsPlainFileName(const std::string &name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "Usage: make_samples LIST_FILE OUTPUT_FOLDER\n";
        return 2;
    }
    std::ifstream list(argv[1]);
    if (!list) {
        std::cerr << "make_samples: cannot read '" << argv[1] << "'\n";
        return 1;
    }
    const std::filesystem::path folder(argv[2]);
    std::error_code error;
    // The error is not examined here; if the folder is missing, opening the first output file
    // fails below.
    std::filesystem::create_directories(folder, error);

    int written = 0;
    std::string line;
    while (std::getline(list, line)) {
        // Takes the text before the first blank, so the rest of the line is ignored, as is the
        // carriage return of a Windows line ending. A line starting with a blank gives an empty
        // name and is skipped.
        const std::string name = line.substr(0, line.find_first_of(" \t\r"));
        if (name.empty())
            continue;
        if (!IsPlainFileName(name)) {
            std::cerr << "make_samples: skipping '" << name << "': not a plain file name\n";
            continue;
        }
        const std::vector<std::uint8_t> bytes = hoarvale::tools::EncodeBitmap8(MakeTexture(name));
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A failed open leaves the stream in a failed state, so it is caught here too. Files
        // already written stay in place.
        if (!out) {
            std::cerr << "make_samples: cannot write '" << (folder / name).string() << "'\n";
            return 1;
        }
        ++written;
    }
    std::cout << "wrote " << written << " summer textures to " << folder.string() << "\n";
    return 0;
}
