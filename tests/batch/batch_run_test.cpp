#include "batch/batch_run.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "bitmap8.h"
#include "season/snow.h"
#include "season/texture_rewrite.h"
#include "support/bytes.h"
#include "support/named_rows.h"
#include "support/native_paths.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace hoarvale {
namespace {

using testing::TempDir;
using testing::WriteText;
namespace fs = std::filesystem;
using testing::PrintTo;

// A texture that tells where it came from: a 2x2 bitmap with the name after its pixels, which the conversions keep
// as they are.
testing::Bytes NamedTexture(const std::string &name)
{
    tools::Bitmap8 bitmap;
    bitmap.width = bitmap.height = 2;
    for (std::size_t i = 0; i < bitmap.palette.size(); ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        bitmap.palette[i] = season::PaletteEntry{v, v, static_cast<std::uint8_t>(v / 2), 0};
    }
    bitmap.pixels.assign(4, 7);
    testing::Bytes bytes = tools::EncodeBitmap8(bitmap);
    bytes.insert(bytes.end(), name.begin(), name.end());
    return bytes;
}

// The name a texture or result carries after its pixels, with its season: 's' for a texture as made, else the
// letter of the season whose colours it has.
std::string Origin(const testing::Bytes &bytes)
{
    const testing::Bytes texture = NamedTexture("");
    if (bytes.size() < texture.size())
        return "?";
    const std::string name(bytes.begin() + static_cast<std::ptrdiff_t>(texture.size()), bytes.end());
    for (const season::Season season : {season::Season::Winter, season::Season::Fall}) {
        testing::Bytes converted = texture;
        season::SnowGenerator snow;
        season::RewriteTextureBytes(converted, season, season == season::Season::Winter ? 70 : 12, snow);
        // Snow greys vary, so only the entries that stay below the winter threshold are compared.
        if (std::equal(converted.begin() + 54, converted.begin() + 54 + 4 * 40, bytes.begin() + 54))
            return std::string(1, season::SeasonLetter(season)) + ":" + name;
    }
    return "s:" + name;
}

// Records what the run selects and writes; every result is written by the run itself.
class FolderHost : public batch::BatchHost {
public:
    FolderHost(fs::path textures, fs::path destination)
        : textureFolder(textures.string()), destinationFolder(destination.string())
    {
    }

    std::string TextureFolder() override { return textureFolder; }
    std::string DestinationFolder() override { return destinationFolder; }
    season::SeasonNumbers Numbers() override { return {70, 12}; }

    void Selected(const batch::TextureSelection &selection, season::Season, bool converted) override
    {
        selected.push_back(fs::path(selection.Path()).filename().string());
        conversions += converted ? 1 : 0;
        if (onSelect)
            onSelect(*this);
    }

    void Unreadable(const platform::FileError &error) override { unreadable.push_back(error.path); }
    void Wrote(const std::string &, std::error_code) override { ++writes; }

    std::string textureFolder;
    std::string destinationFolder;
    std::vector<std::string> selected;  // File names, in the order selected.
    std::vector<std::string> unreadable;
    int conversions = 0;
    int writes = 0;  // Results written or tried.
    std::function<void(FolderHost &)> onSelect;
};

// Runs the batch with a selection of its own, as a program right after start-up.
batch::BatchReport RunFresh(const fs::path &list, season::Season season, FolderHost &host)
{
    season::SnowGenerator snow;
    batch::TextureSelection selection(snow);
    return batch::RunBatch(list, season, selection, host);
}

// Each file in the folder with where it came from.
std::map<std::string, std::string> FilesIn(const fs::path &folder)
{
    std::map<std::string, std::string> files;
    for (const auto &entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = Origin(testing::ReadBytes(entry.path()));
    return files;
}

// Each texture carries its own name, so an output shows where it came from.
// A name with a line end cannot be a file name on Windows; there such a case shows only that the name is not asked
// for. A name with a delimiter in it gets its folder.
void MakeTextures(const fs::path &folder, const std::vector<std::string> &names)
{
    for (const std::string &name : names) {
        if (!testing::kControlCharactersInFileNames && name.find_first_of("\r\n") != std::string::npos)
            continue;
        fs::create_directories((folder / name).parent_path());
        testing::WriteBytes(folder / name, NamedTexture(name));
    }
}

std::string Repeat(const std::string &line, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += line;
    return text;
}

// "000000s1.bmp", "000001s1.bmp", ...: twelve characters with 's' at index 6.
std::vector<std::string> NumberedNames(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        const std::string digits = std::to_string(i);
        names.push_back(std::string(6 - digits.size(), '0') + digits + "s1.bmp");
    }
    return names;
}

struct ListCase {
    const char *name;
    std::string list;
    std::vector<std::string> textures;  // Present in the texture folder.
    season::Season season;
    std::vector<std::string> selected;
    std::map<std::string, std::string> outputs;  // Destination file: the season letter and its texture's name.
    int missing = 0;
    int copies = -1;  // One a selection unless said.
    int refused = 0;
};

const std::vector<std::string> k294 = NumberedNames(294);
const std::vector<std::string> k300 = NumberedNames(300);

const ListCase kListCases[] = {
    {"WinterWritesTheWinterLetter",
     "010203s1.bmp\n",
     {"010203s1.bmp"},
     season::Season::Winter,
     {"010203s1.bmp"},
     {{"010203w1.bmp", "w:010203s1.bmp"}}},
    {"FallWritesTheFallLetter",
     "010203s1.bmp\n",
     {"010203s1.bmp"},
     season::Season::Fall,
     {"010203s1.bmp"},
     {{"010203f1.bmp", "f:010203s1.bmp"}}},
    {"TrailingTextIsIgnored",
     "010203s1.bmp  from the old set\n010204s1.bmpX\n",
     {"010203s1.bmp", "010204s1.bmp"},
     season::Season::Winter,
     {"010203s1.bmp", "010204s1.bmp"},
     {{"010203w1.bmp", "w:010203s1.bmp"}, {"010204w1.bmp", "w:010204s1.bmp"}}},
    // A short line keeps its line end in the name, so even a file named with one is not selected: it counts as not
    // found. A blank line names nothing and is not counted.
    {"ShortLinesAreNotFoundAndBlankLinesNothing",
     "\n010203\nabc\n\r\n\n010203s1.bmp\n",
     {"010203", "abc\n", "010203s1.bmp"},
     season::Season::Winter,
     {"010203s1.bmp"},
     {{"010203w1.bmp", "w:010203s1.bmp"}},
     2},
    {"ShortLinesThatReachElsewhereAreRefused",
     "..\n.\n/etc/passwd\nab\\c\n01020s1.bmp\n",
     {"01020s1.bmp"},
     season::Season::Winter,
     {},
     {},
     1,
     0,
     4},
    {"CrLfLineEnds",
     "010203s1.bmp\r\n010204s1.bmp\r\nabc\r\n",
     {"010203s1.bmp", "010204s1.bmp", "abc\n", "abc\r"},
     season::Season::Fall,
     {"010203s1.bmp", "010204s1.bmp"},
     {{"010203f1.bmp", "f:010203s1.bmp"}, {"010204f1.bmp", "f:010204s1.bmp"}},
     1},
    {"LastLineWithoutLineEndIsAWholeName",
     "010203s1.bmp\n010204s1.bmp",
     {"010203s1.bmp", "010204s1.bmp"},
     season::Season::Winter,
     {"010203s1.bmp", "010204s1.bmp"},
     {{"010203w1.bmp", "w:010203s1.bmp"}, {"010204w1.bmp", "w:010204s1.bmp"}}},
    // However short: it is selected, but a name without a seventh character has no season name to be written as.
    {"ShortLastLineIsSelectedButNotWritten",
     "010203s1.bmp\nabcdef",
     {"010203s1.bmp", "abcdef"},
     season::Season::Winter,
     {"010203s1.bmp", "abcdef"},
     {{"010203w1.bmp", "w:010203s1.bmp"}},
     0,
     1,
     1},
    {"ZeroByteEndsTheName",
     std::string("010203s\0"
                 "1.bmp\n",
                 14),
     {"010203s"},
     season::Season::Winter,
     {"010203s"},
     {{"010203w", "w:010203s"}}},
    {"EmptyListDoesNothing", "", {"010203s1.bmp"}, season::Season::Winter, {}, {}},
    {"LongLineIsReadInPieces",
     "010203s1.bmp" + std::string(242, 'x') + "010204s1.bmp and more\n010205s1.bmp\n",
     {"010203s1.bmp", "010204s1.bmp", "010205s1.bmp"},
     season::Season::Winter,
     {"010203s1.bmp", "010204s1.bmp", "010205s1.bmp"},
     {{"010203w1.bmp", "w:010203s1.bmp"}, {"010204w1.bmp", "w:010204s1.bmp"}, {"010205w1.bmp", "w:010205s1.bmp"}},
     0},
    // 253 characters and CR LF fill one read, so the 294th pass reaches the name after 293 such lines.
    {"CrLfLinesOf253CharactersAreOnePieceEach",
     Repeat("zzzzzzzzzzzz" + std::string(241, 'x') + "\r\n", 293) + "010203s1.bmp\r\n",
     {"010203s1.bmp"},
     season::Season::Winter,
     {"010203s1.bmp"},
     {{"010203w1.bmp", "w:010203s1.bmp"}},
     293},
    // The 294th pass reads the first piece of the long line; its second piece would be a 295th.
    {"PiecesCountAsPasses",
     Repeat("zzzzzzzzzzzz\n", 293) + "010203s1.bmp" + std::string(242, 'x') + "010204s1.bmp\n",
     {"010203s1.bmp", "010204s1.bmp"},
     season::Season::Winter,
     {"010203s1.bmp"},
     {{"010203w1.bmp", "w:010203s1.bmp"}},
     293},
    {"DuplicatesAreSelectedEachTime",
     "010203s1.bmp\n010203s1.bmp\n010204s1.bmp\n010203s1.bmp\n",
     {"010203s1.bmp", "010204s1.bmp"},
     season::Season::Winter,
     {"010203s1.bmp", "010203s1.bmp", "010204s1.bmp", "010203s1.bmp"},
     {{"010203w1.bmp", "w:010203s1.bmp"}, {"010204w1.bmp", "w:010204s1.bmp"}}},
    {"SeventhCharacterNeedNotBeS",
     "010203t1.bmp\n",
     {"010203t1.bmp"},
     season::Season::Winter,
     {"010203t1.bmp"},
     {{"010203w1.bmp", "w:010203t1.bmp"}}},
    {"UpperCaseNamesKeepTheirCase",
     "010203S1.BMP\n",
     {"010203S1.BMP"},
     season::Season::Fall,
     {"010203S1.BMP"},
     {{"010203f1.BMP", "f:010203S1.BMP"}}},
    {"MissingTexturesAreSkipped",
     "010203s1.bmp\n010204s1.bmp\n",
     {"010204s1.bmp"},
     season::Season::Winter,
     {"010204s1.bmp"},
     {{"010204w1.bmp", "w:010204s1.bmp"}},
     1},
};

class ListRules : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListRules, SelectsAndWritesWhatTheListNames)
{
    const ListCase &c = GetParam();
    TempDir dir;
    fs::create_directories(dir / "textures");
    fs::create_directories(dir / "out");
    MakeTextures(dir / "textures", c.textures);
    WriteText(dir / "list.txt", c.list);

    FolderHost host(dir / "textures", dir / "out");
    const batch::BatchReport report = RunFresh(dir / "list.txt", c.season, host);
    EXPECT_FALSE(report.listProblem);
    const int copies = c.copies >= 0 ? c.copies : static_cast<int>(c.selected.size());
    EXPECT_EQ(host.selected, c.selected);
    EXPECT_EQ(FilesIn(dir / "out"), c.outputs);
    EXPECT_EQ(host.writes, copies);
    EXPECT_EQ(report.missing, c.missing);
    EXPECT_EQ(report.refused, c.refused);
}

INSTANTIATE_TEST_SUITE_P(Batch, ListRules, ::testing::ValuesIn(kListCases), testing::RowName());

TEST(BatchRun, ReadsOnlyTheFirst294Lines)
{
    TempDir dir;
    MakeTextures(dir.path(), k300);
    fs::create_directories(dir / "out");
    WriteText(dir / "list.txt", testing::LinesOf(k300));

    FolderHost host(dir.path(), dir / "out");
    RunFresh(dir / "list.txt", season::Season::Winter, host);
    EXPECT_EQ(host.selected, k294);
    EXPECT_EQ(FilesIn(dir / "out").size(), 294u);
    EXPECT_FALSE(fs::exists(dir / "out" / "000294w1.bmp"));
}

// Only a regular file is a list: a pipe without a writer must not hang the run, nor a folder fail it part way.
TEST(BatchRun, ListThatCannotBeOpenedDoesNothingAndSaysWhy)
{
    TempDir dir;
    MakeTextures(dir.path(), {"010203s1.bmp"});
    fs::create_directories(dir / "folder");
    const bool pipe = testing::MakeFifo(dir / "pipe");
    const std::pair<const char *, const char *> cases[] = {
        {"missing.txt", "No such file or directory"},
        {"folder", "not a regular file"},
        {"pipe", "not a regular file"},
    };
    for (const auto &[list, problem] : cases) {
        SCOPED_TRACE(list);
        if (!pipe && std::string_view(list) == "pipe")
            continue;
        FolderHost host(dir.path(), dir.path());
        const batch::BatchReport report = RunFresh(dir / list, season::Season::Winter, host);
        EXPECT_EQ(report.listProblem, problem);
        EXPECT_TRUE(host.selected.empty());
    }
    EXPECT_EQ(FilesIn(dir.path()).size(), 1u);
}

TEST(BatchRun, TextureFolderAsDestinationWritesBesideTheTexturesAndOnlyOnce)
{
    TempDir dir;
    MakeTextures(dir.path(), {"010203s1.bmp"});
    WriteText(dir / "list.txt", "010203s1.bmp\n");
    FolderHost host(dir.path(), dir.path());
    RunFresh(dir / "list.txt", season::Season::Winter, host);
    // The passes after the list's end do not pick up the output just written and convert it again.
    EXPECT_EQ(host.selected, std::vector<std::string>{"010203s1.bmp"});
    EXPECT_EQ(FilesIn(dir.path()),
              (std::map<std::string, std::string>{
                  {"010203s1.bmp", "s:010203s1.bmp"}, {"010203w1.bmp", "w:010203s1.bmp"}, {"list.txt", "?"}}));
}

// A listed texture whose result would be written over it.
struct OverTheTexture {
    const char *name;
    std::string texture;
    season::Season season;
    bool destinationIsALink;  // Else the texture folder itself.
};

class BatchRunKeepsTheTexture : public ::testing::TestWithParam<OverTheTexture> {};

TEST_P(BatchRunKeepsTheTexture, NeverWritesOverTheTextureItReads)
{
    const OverTheTexture &c = GetParam();
    TempDir dir;
    MakeTextures(dir.path(), {c.texture});
    WriteText(dir / "list.txt", c.texture + "\n");
    if (c.destinationIsALink) {
        std::error_code noLink;
        fs::create_directory_symlink(dir.path(), dir / "link", noLink);
        if (noLink)
            GTEST_SKIP() << "no symbolic link can be made here: " << noLink.message();
    }
    FolderHost host(dir.path(), c.destinationIsALink ? dir / "link" : dir.path());
    const batch::BatchReport report = RunFresh(dir / "list.txt", c.season, host);
    EXPECT_EQ(testing::ReadBytes(dir / c.texture), NamedTexture(c.texture));
    EXPECT_EQ(report.refused, 1);
    EXPECT_EQ(host.writes, 0);
    // Nor is anything left beside it from the result that was not written.
    EXPECT_EQ(FilesIn(dir.path()),
              (std::map<std::string, std::string>{{c.texture, "s:" + c.texture}, {"list.txt", "?"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, BatchRunKeepsTheTexture,
    ::testing::Values(OverTheTexture{"SeasonLetterAlreadyInPlace", "010203w1.bmp", season::Season::Winter, false},
                      OverTheTexture{"DestinationALinkToTheTextureFolder", "010203f1.bmp", season::Season::Fall, true}),
    testing::RowName());

TEST(BatchRun, NamesThatReachOutsideTheirFolderAreRefused)
{
    TempDir dir;
    fs::create_directories(dir / "textures" / "sub");
    fs::create_directories(dir / "out");
    MakeTextures(dir / "textures", {"sub/0102.bmp", "ab\\cdefghijk"});
    MakeTextures(dir.path(), {"010203s1.bmp"});
    MakeTextures(dir.path(), {"01020.bmp"});
    WriteText(dir / "list.txt", "sub/0102.bmp\nab\\cdefghijk\n../01020.bmp\n..");

    FolderHost host(dir / "textures", dir / "out");
    const batch::BatchReport report = RunFresh(dir / "list.txt", season::Season::Winter, host);
    EXPECT_TRUE(host.selected.empty());
    EXPECT_TRUE(FilesIn(dir / "out").empty());
    EXPECT_EQ(report.refused, 4);
}

TEST(BatchRun, ReadsBothFoldersAfreshInEveryPass)
{
    TempDir dir;
    for (const char *folder : {"a", "b", "out1", "out2"})
        fs::create_directories(dir / folder);
    MakeTextures(dir / "a", {"010203s1.bmp"});
    MakeTextures(dir / "b", {"010204s1.bmp"});
    WriteText(dir / "list.txt", "010203s1.bmp\n010204s1.bmp\n");

    FolderHost host(dir / "a", dir / "out1");
    host.onSelect = [&dir](FolderHost &self) {
        self.textureFolder = (dir / "b").string();
        if (self.selected.size() == 2)
            self.destinationFolder = (dir / "out2").string();
    };
    RunFresh(dir / "list.txt", season::Season::Winter, host);
    EXPECT_EQ(FilesIn(dir / "out1"), (std::map<std::string, std::string>{{"010203w1.bmp", "w:010203s1.bmp"}}));
    EXPECT_EQ(FilesIn(dir / "out2"), (std::map<std::string, std::string>{{"010204w1.bmp", "w:010204s1.bmp"}}));
}

// Open descriptors of this process that lead to the file.
int OpenHandlesTo(const fs::path &file)
{
    int count = 0;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator("/proc/self/fd", error)) {
        std::error_code ignored;
        if (fs::read_symlink(entry.path(), ignored) == file)
            ++count;
    }
    return count;
}

TEST(BatchRun, AnErrorInASelectionEndsTheRunKeepingEarlierOutputs)
{
    TempDir dir;
    fs::create_directories(dir / "out");
    MakeTextures(dir.path(), {"010203s1.bmp", "010205s1.bmp"});
    WriteText(dir / "010204s1.bmp", "a text of more than eighteen characters");
    WriteText(dir / "list.txt", "010203s1.bmp\n010204s1.bmp\n010205s1.bmp\n");

    FolderHost host(dir.path(), dir / "out");
    bool listWasOpenWhileSelecting = false;
    host.onSelect = [&](FolderHost &) { listWasOpenWhileSelecting = OpenHandlesTo(dir / "list.txt") > 0; };
    const batch::BatchReport report = RunFresh(dir / "list.txt", season::Season::Winter, host);
    ASSERT_TRUE(report.failure);
    EXPECT_EQ(report.failure->fault, platform::FileFault::NotValid);
    EXPECT_EQ(report.failure->path, (dir / "010204s1.bmp").string());
    EXPECT_EQ(host.selected, (std::vector<std::string>{"010203s1.bmp"}));
    EXPECT_EQ(FilesIn(dir / "out"), (std::map<std::string, std::string>{{"010203w1.bmp", "w:010203s1.bmp"}}));
#ifdef __linux__
    EXPECT_TRUE(listWasOpenWhileSelecting);
    EXPECT_EQ(OpenHandlesTo(dir / "list.txt"), 0);
#endif
}

// The leftover temporary files a run removes are matched by the names its results are written under, and by
// nothing wider.
TEST(ResultNames, AreTheSeasonNamesOfListedNames)
{
    for (const season::Season season : season::kSeasons) {
        const std::string written = *season::SeasonTextureName("010203s1.bmp", season);
        EXPECT_TRUE(batch::IsResultName(written, season)) << written;
        EXPECT_TRUE(batch::IsResultName(*season::SeasonTextureName("abcdefs", season), season));
        EXPECT_FALSE(batch::IsResultName("010203s1.bmp", season)) << "a summer name";
        EXPECT_FALSE(batch::IsResultName(written + "x", season)) << "longer than a listed name";
        EXPECT_FALSE(batch::IsResultName("abcdef", season)) << "too short for the letter";
    }
    EXPECT_FALSE(batch::IsResultName("010203w1.bmp", season::Season::Fall));
    EXPECT_FALSE(batch::IsResultName("010203f1.bmp", season::Season::Winter));
}

}  // namespace
}  // namespace hoarvale
