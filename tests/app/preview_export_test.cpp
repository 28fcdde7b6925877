#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/season_textures.h"
#include "app/window_fixture.h"
#include "bitmap8.h"
#include "controls/numedit.h"
#include "platform/files/folders.h"
#include "platform/gui/directory_list_box.h"
#include "platform/gui/file_list_box.h"
#include "platform/gui/image.h"
#include "platform/gui/save_dialog.h"
#include "season/palette.h"
#include "season/snow.h"
#include "season/texture_layout.h"
#include "settings/work_files.h"
#include "support/bitmap_parts.h"
#include "support/bytes.h"
#include "support/expected_texts.h"
#include "support/named_rows.h"
#include "support/native_paths.h"
#include "support/test_files.h"
#include "texture_file/texture_file.h"

namespace hoarvale::app {
namespace {

using namespace testing_window;
namespace fs = std::filesystem;

// A texture folder with two summer textures, a folder without any, and a window on it that has been shown.
class Preview : public MainWindow {
protected:
    // The folders, textures and settings have to be in place before Open, because the window takes
    // its texture folder from the stored settings. The tests rely on this: they click an entry at
    // once, without navigating to the folder first.
    Preview()
    {
        fs::create_directories(Textures());
        fs::create_directories(testing::PathIn(Root(), "plain"));
        testing::WriteText(testing::PathIn(Root(), "plain/readme.txt"), "no textures here");
        // The two textures have different contents, so a preview or work file left over from one
        // cannot pass for the other.
        first_ = tools::EncodeBitmap8(Texture(3));
        second_ = tools::EncodeBitmap8(Texture(100));
        testing::WriteBytes(testing::PathIn(Textures(), "010101s1.bmp"), first_);
        testing::WriteBytes(testing::PathIn(Textures(), "010102s1.bmp"), second_);
        StoreSettings("\"Texture\"=\"" + Textures() + "\"\n");
        Open();
        Show();
        // Stands in for the user at the save dialog. It records what the dialog offered and reads
        // answer_ only when called, so a test can set a new answer before each double-click.
        window_->save->Answer = [this](const platform::TSaveDialog &dialog) {
            asked_.push_back({dialog.InitialDir(), dialog.FileName()});
            return answer_;
        };
        window_->save->ConfirmOverwrite = [this](const std::string &) {
            ++overwritePrompts_;
            return overwrite_;
        };
    }

    std::string Textures() const { return testing::PathIn(Root(), "textures"); }
    // Clicks the list's entry of that name as a user would.
    void Click(const std::string &name)
    {
        // MatchFixedString compares the whole name without regard to case. The count must be
        // exactly one, or the click could land on the wrong entry. A failed ASSERT leaves only
        // this helper, not the calling test, which then goes on with nothing clicked.
        const QList<QListWidgetItem *> items =
            window_->FileListBox1->findItems(QString::fromStdString(name), Qt::MatchFixedString);
        ASSERT_EQ(items.size(), 1) << name;
        // The item's rectangle is in viewport coordinates, which is why the click goes to the
        // viewport and not to the list box itself.
        const QRect place = window_->FileListBox1->visualItemRect(items.front());
        QTest::mouseClick(window_->FileListBox1->viewport(), Qt::LeftButton, {}, place.center());
    }
    // What the preview shows on screen, compared pixel for pixel with the indices of the texture in the colours.
    static void ExpectShows(platform::TImage *preview, const tools::Bitmap8 &texture, const std::vector<QRgb> &colours)
    {
        // Grabbing the widget tests what is really painted, scaling and palette included, and not
        // just the image the preview holds. The comparison needs the texture drawn one to one from
        // the top left corner.
        const QImage shown = preview->grab().toImage();
        for (int y = 0; y < texture.height; ++y) {
            for (int x = 0; x < texture.width; ++x) {
                // Pixels are stored row by row from the top without padding: in a texture 20 wide,
                // x = 3 and y = 2 is entry 2 * 20 + 3 = 43.
                const std::uint8_t index = texture.pixels[static_cast<std::size_t>(y * texture.width + x)];
                ASSERT_EQ(shown.pixel(x, y), colours[index])
                    << preview->objectName().toStdString() << " at " << x << "," << y;
            }
        }
    }
    // The image the preview holds, whatever is painted. It is a null image when the preview is
    // empty, which is how the tests check for clearing.
    static QImage Shown(platform::TImage *preview) { return preview->Picture()->Bitmap()->Image(); }
    void DoubleClick(platform::TImage *preview) { QTest::mouseDClick(preview, Qt::LeftButton); }

    // The exact bytes written to the two texture files, kept as input for the expected
    // conversions.
    Bytes first_;
    Bytes second_;
    struct Asked {
        std::string initialDir;
        std::string fileName;
    };
    // One entry for each time the save dialog opened, in order.
    std::vector<Asked> asked_;
    // The path the user picks; while it is unset, the user cancels the dialog.
    std::optional<std::string> answer_;
    bool overwrite_ = true;
    int overwritePrompts_ = 0;
};

// Textures larger than the front the window holds of them, each of a kind the previews take differently.
struct LargeTexture {
    const char *name;
    Bytes file;
    bool pixelsShared;  // The season previews show the source preview's pixels in their own colours.
};

tools::BitmapParts LargeParts(std::uint16_t bits, int width, int height)
{
    tools::BitmapParts parts;
    parts.width = width;
    parts.height = height;
    parts.bits = bits;
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bits / 8 + 3) / 4 * 4;
    for (std::size_t i = 0; i < rowBytes * static_cast<std::size_t>(height); ++i)
        parts.pixels.push_back(static_cast<std::uint8_t>(i * 13 / 5));
    if (bits <= 8) {
        for (std::uint32_t i = 0; i < (1u << bits); ++i)
            parts.colours.push_back(i * 0x010203u % 0xFFFFFF);
    }
    return parts;
}

class LargeTextures : public Preview, public ::testing::WithParamInterface<LargeTexture> {};

// What the window holds of a texture is its front, as the command line holds it: the work files are the command
// line's conversions byte for byte, and each preview shows what its work file holds, decoded whole.
TEST_P(LargeTextures, AreShownAndWrittenWhole)
{
    const LargeTexture &texture = GetParam();
    ASSERT_GT(texture.file.size(), texture_file::kFirstReadBytes);
    const std::string path = testing::PathIn(Root(), "large/texture.bmp");
    fs::create_directories(testing::PathIn(Root(), "large"));
    testing::WriteBytes(path, texture.file);
    window_->FileListBox1->SetFileName(path);
    ASSERT_TRUE(errors_.messages().empty()) << errors_.messages().front();

    season::SnowGenerator snow;
    const Bytes winter = Converted(texture.file, season::Season::Winter, 70, snow);
    const Bytes fall = Converted(texture.file, season::Season::Fall, 12, snow);
    EXPECT_EQ(WorkFile(season::Season::Winter), winter);
    EXPECT_EQ(WorkFile(season::Season::Fall), fall);
    // A texture whose pixels the previews share is read only as far as the previews show it: their top-left corner.
    const auto shows = [&](const Bytes &file) {
        const QImage whole = platform::DecodeBitmap(file);
        if (!texture.pixelsShared)
            return whole;
        return whole.copy(0, 0, std::min(whole.width(), window_->Image1->width()),
                          std::min(whole.height(), window_->Image1->height()));
    };
    EXPECT_EQ(Shown(window_->Image1), shows(texture.file));
    EXPECT_EQ(Shown(window_->Image2), shows(winter));
    EXPECT_EQ(Shown(window_->Image3), shows(fall));
    EXPECT_EQ(Shown(window_->Image2).constBits() == Shown(window_->Image1).constBits(), texture.pixelsShared);
    EXPECT_EQ(Shown(window_->Image3).constBits() == Shown(window_->Image1).constBits(), texture.pixelsShared);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LargeTextures,
    ::testing::Values(LargeTexture{"EightBitsWithAFullTable", tools::EncodeBitmap(LargeParts(8, 120, 50)), true},
                      LargeTexture{"EightBitsLargerThanThePreview", tools::EncodeBitmap(LargeParts(8, 300, 270)), true},
                      LargeTexture{"EightBitsTopDownLargerThanThePreview",
                                   testing::Encoded(LargeParts(8, 300, 270),
                                                    [](tools::BitmapParts &parts) { parts.height = -270; }),
                                   true},
                      LargeTexture{"EightBitsWithAShortTableThatTheRewriteRunsPast",
                                   testing::Encoded(LargeParts(8, 80, 60),
                                                    [](tools::BitmapParts &parts) {
                                                        parts.coloursUsed = 16;
                                                        parts.colours.resize(16);
                                                    }),
                                   false},
                      LargeTexture{"FourBits", tools::EncodeBitmap(LargeParts(4, 200, 50)), false},
                      LargeTexture{"TwentyFourBits", tools::EncodeBitmap(LargeParts(24, 40, 40)), false}),
    testing::RowName());

TEST_F(Preview, SelectingATextureShowsItAndItsTwoSeasonsInTheirPalettes)
{
    Click("010101s1.bmp");

    EXPECT_EQ(window_->TextureFolder, Textures());
    EXPECT_EQ(window_->SourceFile, testing::PathIn(Textures(), "010101s1.bmp"));
    // One generator serves both conversions, winter first, as in the window. It carries state from
    // one conversion to the next, so a second generator or another order could give different
    // bytes. 70 and 12 are the winter and fall numbers that apply while the number boxes are
    // untouched.
    season::SnowGenerator snow;
    const Bytes winter = Converted(first_, season::Season::Winter, 70, snow);
    const Bytes fall = Converted(first_, season::Season::Fall, 12, snow);
    EXPECT_EQ(WorkFile(season::Season::Winter), winter);
    EXPECT_EQ(WorkFile(season::Season::Fall), fall);
    // If winter had the source's colours, the pixel checks below would pass even with the wrong
    // picture in the winter preview. The conversions change the palette and leave the indices
    // alone, so Texture(3) serves for all three previews.
    ASSERT_NE(Colours(winter), Colours(first_)) << "the fixture must change colours";
    ExpectShows(window_->Image1, Texture(3), Colours(first_));
    ExpectShows(window_->Image2, Texture(3), Colours(winter));
    ExpectShows(window_->Image3, Texture(3), Colours(fall));
    EXPECT_TRUE(errors_.messages().empty());
}

TEST_F(Preview, RefreshConvertsTheSelectedTextureAgainWithTheNewNumbers)
{
    Click("010101s1.bmp");
    // The file changes under the selection, so each of the three previews shows whether it was reloaded.
    testing::WriteBytes(testing::PathIn(Textures(), "010101s1.bmp"), second_);
    // The first box feeds winter and the second fall. Both values differ from the 70 and 12 used
    // by the selection, so a refresh that kept the old numbers would be noticed.
    window_->NumEdit1->setNumber(20);
    window_->NumEdit2->setNumber(25);
    QTest::mouseClick(window_->View, Qt::LeftButton);

    // The window keeps its generator between conversions, so the expected bytes need the same
    // history: the selection's winter run, then the refresh. The selection's fall run is not
    // repeated here, so the expectation counts on fall leaving the generator where it was.
    season::SnowGenerator snow;
    (void)Converted(first_, season::Season::Winter, 70, snow);  // The selection's conversion went first.
    const Bytes winter = Converted(second_, season::Season::Winter, 20, snow);
    const Bytes fall = Converted(second_, season::Season::Fall, 25, snow);
    EXPECT_EQ(WorkFile(season::Season::Winter), winter);
    EXPECT_EQ(WorkFile(season::Season::Fall), fall);
    ExpectShows(window_->Image1, Texture(100), Colours(second_));
    ExpectShows(window_->Image2, Texture(100), Colours(winter));
    ExpectShows(window_->Image3, Texture(100), Colours(fall));
}

TEST_F(Preview, RefreshWithoutASelectionDoesNothing)
{
    QTest::mouseClick(window_->View, Qt::LeftButton);
    EXPECT_FALSE(WorkFile(season::Season::Winter));
    EXPECT_FALSE(WorkFile(season::Season::Fall));
    EXPECT_TRUE(Shown(window_->Image1).isNull());
    EXPECT_TRUE(errors_.messages().empty());
}

TEST_F(Preview, ClickingTheSelectedEntryAgainConvertsNothing)
{
    Click("010101s1.bmp");
    // Deleting the work files makes a conversion visible: if the second click caused one, they
    // would be back.
    fs::remove(settings::WorkFilePath(season::Season::Winter));
    fs::remove(settings::WorkFilePath(season::Season::Fall));
    Click("010101s1.bmp");
    EXPECT_FALSE(WorkFile(season::Season::Winter));
    EXPECT_FALSE(WorkFile(season::Season::Fall));
}

TEST_F(Preview, NavigatingToAFolderWithoutTexturesEmptiesTheSelectionAndKeepsThePictures)
{
    Click("010101s1.bmp");
    // Taken before navigating, to prove afterwards that the picture stayed the same and was not
    // merely replaced by another.
    const QImage winterShown = Shown(window_->Image2);
    const std::optional<Bytes> winter = WorkFile(season::Season::Winter);

    window_->DirectoryListBox1->SetDirectory(testing::PathIn(Root(), "plain"));
    // The folder does hold a readme.txt, but the list's mask leaves it out.
    EXPECT_EQ(window_->FileListBox1->count(), 0);
    EXPECT_EQ(window_->TextureFolder, testing::PathIn(Root(), "plain"));
    EXPECT_EQ(window_->SourceFile, "");
    EXPECT_EQ(Shown(window_->Image2), winterShown);
    EXPECT_FALSE(Shown(window_->Image1).isNull());

    // With SourceFile empty, Refresh must leave the earlier texture's work file as it is.
    QTest::mouseClick(window_->View, Qt::LeftButton);
    EXPECT_EQ(WorkFile(season::Season::Winter), winter) << "Refresh has nothing to convert";
}

TEST_F(Preview, TheDestinationListMovesTheDestinationFolder)
{
    fs::create_directories(testing::PathIn(Root(), "out"));
    window_->DirectoryListBox2->SetDirectory(testing::PathIn(Root(), "out"));
    EXPECT_EQ(window_->DestinationFolder, testing::PathIn(Root(), "out"));
}

// A selected file that does not load as a bitmap: the box with the loading's message, the selection taken, and
// nothing converted because the source preview failed first.
class BadSources : public Preview, public ::testing::WithParamInterface<testing::FailingFile> {};

TEST_P(BadSources, ReportTheLoadAndConvertNothing)
{
    // A good texture goes first, so that there are work files and pictures for the failed load to
    // clear.
    Click("010102s1.bmp");
    const std::optional<Bytes> winter = WorkFile(season::Season::Winter);
    const std::optional<Bytes> fall = WorkFile(season::Season::Fall);
    const QImage winterShown = Shown(window_->Image2);
    const QImage fallShown = Shown(window_->Image3);
    testing::WriteBytes(testing::PathIn(Textures(), "010103s1.bmp"), GetParam().bytes);
    window_->DirectoryListBox1->SetDirectory(Root());  // Navigating away and back reads the new file.
    window_->DirectoryListBox1->SetDirectory(Textures());

    // Without this guard, the checks for emptiness below would also pass if the first selection
    // had never produced anything.
    ASSERT_TRUE(winter && fall && !winterShown.isNull() && !fallShown.isNull());
    Click("010103s1.bmp");
    EXPECT_EQ(errors_.messages(), (std::vector<std::string>{GetParam().message}));
    EXPECT_EQ(window_->SourceFile, testing::PathIn(Textures(), "010103s1.bmp"));
    // Nothing of the texture selected before may stand for this one, in a preview or in a save.
    EXPECT_FALSE(WorkFile(season::Season::Winter));
    EXPECT_FALSE(WorkFile(season::Season::Fall));
    for (platform::TImage *preview : {window_->Image1, window_->Image2, window_->Image3})
        EXPECT_TRUE(Shown(preview).isNull());

    // The window stays usable: the next selection converts as usual.
    Click("010101s1.bmp");
    // Messages add up over the test, so a count still at one means the good selection reported
    // nothing.
    EXPECT_EQ(errors_.messages().size(), 1U);
    ExpectShows(window_->Image1, Texture(3), Colours(first_));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadSources,
    ::testing::Values(testing::FailingFile{"TextFileWithATextureName", Bytes(2000, 'x'), testing::kNotAValidBitmap},
                      testing::FailingFile{"TruncatedHeader", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0},
                                           testing::kStreamReadError},
                      testing::FailingFile{"WrongInformationHeader",
                                           Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 41, 0, 0, 0},
                                           testing::kNotAValidBitmap}),
    testing::RowName());

// A file of gigabytes is refused by its size, never read, and nothing of the texture before stays on show.
TEST_F(Preview, ATextureOverTheLimitIsRefusedUnreadWithNothingOfTheLastOneShown)
{
    Click("010101s1.bmp");
    ASSERT_TRUE(WorkFile(season::Season::Winter));
    const std::string huge = testing::PathIn(Textures(), "010103s1.bmp");
    testing::WriteBytes(huge, second_);
    fs::resize_file(huge, std::uintmax_t{6} << 30);  // Sparse: it takes no room on the disk.
    window_->DirectoryListBox1->SetDirectory(Root());
    window_->DirectoryListBox1->SetDirectory(Textures());

    Click("010103s1.bmp");
    EXPECT_EQ(errors_.messages(), (std::vector<std::string>{testing::TooLargeToOpen(huge)}));
    EXPECT_FALSE(WorkFile(season::Season::Winter));
    EXPECT_FALSE(WorkFile(season::Season::Fall));
    for (platform::TImage *preview : {window_->Image1, window_->Image2, window_->Image3})
        EXPECT_TRUE(Shown(preview).isNull());
    answer_ = testing::PathIn(Root(), "saved.bmp");
    DoubleClick(window_->Image2);
    EXPECT_FALSE(fs::exists(testing::PathIn(Root(), "saved.bmp"))) << "a save has nothing to copy";
}

TEST_F(Preview, AnEmptySourceReportsItsWinterResultAndShowsNothingOfTheLastTexture)
{
    Click("010102s1.bmp");
    const std::optional<Bytes> winter = WorkFile(season::Season::Winter);
    const std::optional<Bytes> fall = WorkFile(season::Season::Fall);
    const QImage winterShown = Shown(window_->Image2);
    fs::create_directories(testing::PathIn(Root(), "empty"));
    testing::WriteBytes(testing::PathIn(Root(), "empty/010103s1.bmp"), {});
    window_->DirectoryListBox1->SetDirectory(testing::PathIn(Root(), "empty"));

    Click("010103s1.bmp");
    EXPECT_EQ(errors_.messages(), (std::vector<std::string>{testing::kNotAValidBitmap}));
    EXPECT_EQ(window_->SourceFile, testing::PathIn(Root(), "empty/010103s1.bmp"));
    ASSERT_TRUE(winter && fall && !winterShown.isNull());
    EXPECT_TRUE(Shown(window_->Image1).isNull()) << "an empty file is an empty picture";
    // Its winter result is no bitmap; the last texture's results must not stand in for it.
    EXPECT_TRUE(Shown(window_->Image2).isNull());
    // Neither work file is left, and nothing staged beside them; the folder may hold other things of the program's.
    for (const auto &entry : fs::directory_iterator(settings::WorkFilePath(season::Season::Winter).parent_path())) {
        for (const season::Season season : season::kSeasons) {
            EXPECT_EQ(entry.path().filename().string().find(settings::WorkFilePath(season).filename().string()),
                      std::string::npos)
                << entry.path().string();
        }
    }
}

// A texture that loads keeps its own preview when its results do not; the last texture's results go.
TEST_F(Preview, ATextureWhoseResultsAreNoBitmapsStaysShownWithoutThem)
{
    Click("010102s1.bmp");
    testing::WriteBytes(testing::PathIn(Textures(), "010103s1.bmp"), testing::BitMaskedTexture());
    window_->DirectoryListBox1->SetDirectory(Root());
    window_->DirectoryListBox1->SetDirectory(Textures());

    Click("010103s1.bmp");
    EXPECT_EQ(errors_.messages(), (std::vector<std::string>{testing::kNotAValidBitmap}));
    const QImage source = Shown(window_->Image1);
    EXPECT_EQ(source.size(), QSize(20, 20)) << "the texture itself is shown";
    EXPECT_TRUE(Shown(window_->Image2).isNull());
    EXPECT_TRUE(Shown(window_->Image3).isNull());
    EXPECT_FALSE(WorkFile(season::Season::Winter));
    EXPECT_FALSE(WorkFile(season::Season::Fall));

    // Refresh tries it again, and says so again.
    QTest::mouseClick(window_->View, Qt::LeftButton);
    EXPECT_EQ(errors_.messages().size(), 2U);
}

// A preview shows only what its work file holds, which a save copies: a result that could not be written is not
// shown, and fall, never reached, keeps nothing of the texture before.
TEST_F(Preview, AWinterWorkFileThatCannotBeWrittenEndsTheEventBeforeFallAndShowsNoResult)
{
    Click("010101s1.bmp");
    ASSERT_FALSE(Shown(window_->Image3).isNull());
    fs::remove(settings::WorkFilePath(season::Season::Winter));
    fs::create_directories(settings::WorkFilePath(season::Season::Winter));  // Neither written nor read as a file.
    Click("010102s1.bmp");
    const std::string message = testing::CannotOpenFile(settings::WorkFilePath(season::Season::Winter).string());
    EXPECT_EQ(errors_.messages(), std::vector<std::string>{message});
    EXPECT_FALSE(WorkFile(season::Season::Fall));
    EXPECT_FALSE(Shown(window_->Image1).isNull());
    EXPECT_TRUE(Shown(window_->Image2).isNull());
    EXPECT_TRUE(Shown(window_->Image3).isNull()) << "the first texture's fall result is gone with its work file";
    EXPECT_TRUE(fs::is_directory(settings::WorkFilePath(season::Season::Winter))) << "what is in the way stays";
}

TEST_F(Preview, SavingAddsTheExtensionAndTheNextDialogOpensWhereTheLastSaveWent)
{
    Click("010101s1.bmp");
    fs::create_directories(testing::PathIn(Root(), "saved"));
    answer_ = testing::PathIn(Root(), "saved/snowy");
    DoubleClick(window_->Image2);
    EXPECT_EQ(testing::ReadBytes(testing::PathIn(Root(), "saved/snowy.bmp")), WorkFile(season::Season::Winter));

    answer_ = testing::PathIn(Root(), "saved/warm.bmp");
    DoubleClick(window_->Image3);
    EXPECT_EQ(testing::ReadBytes(testing::PathIn(Root(), "saved/warm.bmp")), WorkFile(season::Season::Fall));
    ASSERT_EQ(asked_.size(), 2U);
    EXPECT_EQ(asked_[0].initialDir, "");
    EXPECT_EQ(asked_[1].initialDir, testing::PathIn(Root(), "saved"));
    EXPECT_EQ(asked_[1].fileName, testing::PathIn(Root(), "saved/snowy.bmp"));
    EXPECT_EQ(window_->save->FileName(), testing::PathIn(Root(), "saved/warm.bmp"));
    EXPECT_EQ(overwritePrompts_, 0);
    EXPECT_EQ(window_->StatusLine->text().toStdString(), "Saved " + testing::PathIn(Root(), "saved/warm.bmp"));

    // A cancelled save and a selection say nothing: the line keeps the last save.
    answer_.reset();
    DoubleClick(window_->Image2);
    Click("010102s1.bmp");
    EXPECT_EQ(window_->StatusLine->text().toStdString(), "Saved " + testing::PathIn(Root(), "saved/warm.bmp"));
}

// Each preview and field says what it does when the pointer rests on it.
TEST_F(Preview, TooltipsSayWhatThePreviewsAndFieldsDo)
{
    const std::pair<QWidget *, const char *> tips[] = {
        {window_->Image2, "Double-click to save the winter result under a name of your choice"},
        {window_->Image3, "Double-click to save the fall result under a name of your choice"},
        {window_->Image1, "The selected texture as it is: choose another in the list on the left, or drop a bitmap or "
                          "a folder on the window"},
        {window_->NumEdit1, "Palette colours lighter than this turn to snow in winter: from 0 to 255, the lower the "
                            "more snow"},
        {window_->NumEdit2, "How far fall warms every colour towards red: from 0 to 25"},
    };
    for (const auto &[control, tip] : tips)
        EXPECT_EQ(control->toolTip().toStdString(), tip) << control->objectName().toStdString();
}

TEST_F(Preview, SavingOverAnExistingFileAsksFirstAndThenReplacesIt)
{
    Click("010101s1.bmp");
    const std::string target = testing::PathIn(Root(), "existing.bmp");
    // Recognisable old content: the comparison at the end holds only if none of it survives.
    testing::WriteText(target, "older and longer than nothing");
    answer_ = target;
    DoubleClick(window_->Image2);
    EXPECT_EQ(overwritePrompts_, 1);
    EXPECT_EQ(testing::ReadBytes(target), WorkFile(season::Season::Winter));
}

// A save that fails writes nothing and says which file stopped it, the fall work file or the target, and why.
struct FailingSave {
    const char *name;
    bool converted;      // Whether a texture was selected first, so that the work files are there.
    const char *target;  // Answered in the save dialog, in the folder above the textures.
    bool workFileNamed;  // Whether the box names the work file rather than the target.
    // The system's text for this error is expected at the end of the message.
    std::errc reason;
};

class FailingSaves : public Preview, public ::testing::WithParamInterface<FailingSave> {};

TEST_P(FailingSaves, NameTheFileAndTheReasonAndWriteNothing)
{
    const FailingSave &c = GetParam();
    if (c.converted)
        Click("010101s1.bmp");
    fs::create_directories(testing::PathIn(Root(), "folder.bmp"));
    answer_ = testing::PathIn(Root(), c.target);
    const auto before = std::distance(fs::directory_iterator(Root()), fs::directory_iterator());

    DoubleClick(window_->Image3);
    const std::string named = c.workFileNamed
                                  ? testing::CannotOpenFile(settings::WorkFilePath(season::Season::Fall).string())
                                  : testing::CannotCreateFile(*answer_);
    EXPECT_EQ(errors_.messages(), std::vector<std::string>{named + ": " + std::make_error_code(c.reason).message()});
    EXPECT_EQ(std::distance(fs::directory_iterator(Root()), fs::directory_iterator()), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailingSaves,
                         ::testing::Values(FailingSave{"BeforeAnyConversion", false, "early.bmp", true,
                                                       std::errc::no_such_file_or_directory},
                                           FailingSave{"IntoAFolderThatIsNotThere", true, "gone/warm.bmp", false,
                                                       std::errc::no_such_file_or_directory},
                                           FailingSave{"OverAFolder", true, "folder.bmp", false,
                                                       std::errc::is_a_directory}),
                         testing::RowName());

TEST_F(Preview, CancellingOrDoubleClickingTheSourceSavesNothing)
{
    Click("010101s1.bmp");
    DoubleClick(window_->Image2);  // No answer: the user cancels.
    // A cancelled dialog must not count as a last save, so no folder is remembered for the next
    // one.
    EXPECT_EQ(window_->save->InitialDir(), "");
    answer_ = testing::PathIn(Root(), "source.bmp");
    DoubleClick(window_->Image1);
    // The one entry is from the cancelled dialog; the double-click on the source preview added
    // none.
    EXPECT_EQ(asked_.size(), 1U) << "the source preview has no double-click";
    EXPECT_FALSE(fs::exists(testing::PathIn(Root(), "source.bmp")));
}

TEST_F(Preview, SelectingTheSelectedFileByPathInOtherCaseChangesNothing)
{
    Click("010101s1.bmp");
    // With the work file gone, a repeated conversion would show by bringing it back. The path
    // given next differs from the selected one only in case, and SourceFile must keep the spelling
    // it had.
    fs::remove(settings::WorkFilePath(season::Season::Winter));
    window_->FileListBox1->SetFileName(testing::PathIn(Textures(), "010101S1.BMP"));
    EXPECT_FALSE(WorkFile(season::Season::Winter));
    EXPECT_EQ(window_->SourceFile, testing::PathIn(Textures(), "010101s1.bmp"));
    EXPECT_TRUE(errors_.messages().empty());
}

TEST_F(Preview, SelectingByPathAFileTheMaskHidesSelectsItAndNarrowsTheMaskForGood)
{
    fs::create_directories(testing::PathIn(Root(), "other"));
    testing::WriteBytes(testing::PathIn(Root(), "other/Custom.bmp"), second_);
    // Setting a full path moves the list to that folder and replaces its mask with the bare file
    // name, so the file becomes the one entry that can match.
    window_->FileListBox1->SetFileName(testing::PathIn(Root(), "other/Custom.bmp"));

    EXPECT_EQ(window_->SourceFile, testing::PathIn(Root(), "other/Custom.bmp"));
    EXPECT_EQ(window_->TextureFolder, testing::PathIn(Root(), "other"));
    EXPECT_EQ(window_->FileListBox1->Mask(), "Custom.bmp");
    // The winter result is thrown away but has to be made, since the window converts winter before
    // fall with the same generator.
    EXPECT_EQ(WorkFile(season::Season::Fall), [&] {
        season::SnowGenerator snow;
        (void)Converted(second_, season::Season::Winter, 70, snow);
        return Converted(second_, season::Season::Fall, 12, snow);
    }());

    // Back in the first folder, neither 010101s1.bmp nor 010102s1.bmp matches the mask
    // "Custom.bmp", so the list is empty although both files are still there.
    window_->DirectoryListBox1->SetDirectory(Textures());
    EXPECT_EQ(window_->FileListBox1->count(), 0) << "the narrowed mask stays";
}

}  // namespace
}  // namespace hoarvale::app
