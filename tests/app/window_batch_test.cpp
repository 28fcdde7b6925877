#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/season_textures.h"
#include "app/window_batch_host.h"
#include "app/window_fixture.h"
#include "batch/backup_store.h"
#include "cli/command_line.h"
#include "controls/numedit.h"
#include "platform/gui/directory_list_box.h"
#include "platform/gui/file_list_box.h"
#include "platform/gui/image.h"
#include "settings/backups_folder.h"
#include "settings/work_files.h"
#include "support/bitmap_parts.h"
#include "support/build_paths.h"
#include "support/bytes.h"
#include "support/expected_texts.h"
#include "support/named_rows.h"
#include "support/native_paths.h"
#include "support/processes.h"
#include "support/test_files.h"

namespace hoarvale::app {
namespace {

using namespace testing_window;
namespace fs = std::filesystem;

// A texture folder with three textures, an empty destination folder and a shown window on them, with its own list.
class WindowBatch : public MainWindow {
protected:
    WindowBatch()
    {
        fs::create_directories(Textures());
        fs::create_directories(Destination());
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            tools::Bitmap8 texture = Texture(static_cast<std::uint8_t>(10 + 40 * i));
            // The second is larger than the front the window holds of a texture, so its results take the rest from
            // the file as the command line's do.
            if (i == 1) {
                texture.width = 100;
                texture.height = 60;
                for (int pixel = 15; pixel < texture.width * texture.height; ++pixel)
                    texture.pixels.push_back(static_cast<std::uint8_t>(pixel * 7));
            }
            textures_.push_back(tools::EncodeBitmap8(texture));
            testing::WriteBytes(testing::PathIn(Textures(), kNames[i]), textures_.back());
        }
        StoreSettings("\"Texture\"=\"" + Textures() + "\"\n\"Winter\"=\"70\"\n\"Fall\"=\"12\"\n");
        Open();
        Show();
        window_->ListFilePath = testing::PathIn(Root(), "list.txt");
        window_->DirectoryListBox2->SetDirectory(Destination());
    }

    std::string Textures() const { return testing::PathIn(Root(), "textures"); }
    std::string Destination() const { return testing::PathIn(Root(), "out"); }
    void WriteList(const std::string &text) const { testing::WriteText(testing::PathIn(Root(), "list.txt"), text); }
    std::optional<Bytes> Output(const std::string &name) const
    {
        const fs::path path = testing::PathIn(Destination(), name);
        if (!fs::exists(path))
            return std::nullopt;
        return testing::ReadBytes(path);
    }

    // Runs `hoarvale batch` for winter and then fall on the fixture's textures and list, writing into the folder.
    std::vector<testing::ProcessResult> RunCommandLine(const std::string &out) const
    {
        fs::create_directories(out);
        std::vector<testing::ProcessResult> runs;
        for (const char *season : {"winter", "fall"})
            runs.push_back(testing::RunProcess(
                testing::build::kHoarvaleCli, {"batch", season, "--out", out, "--textures", Textures(), "--list",
                                               testing::PathIn(Root(), "list.txt"), "--winter", "70", "--fall", "12"}));
        return runs;
    }

    std::string Status() const { return window_->StatusLine->text().toStdString(); }
    // Right-clicks the button, as the mouse or the menu key asks for its menu; the item as the menu shows it.
    QAction *OpenBatchMenu(QPushButton *button) const
    {
        const QPoint inside(10, 10);
        QContextMenuEvent event(QContextMenuEvent::Mouse, inside, button->mapToGlobal(inside));
        QCoreApplication::sendEvent(button, &event);
        EXPECT_TRUE(window_->BatchMenu->isVisible());
        return window_->UndoLastBatchItem;
    }
    // Chooses the menu's item with the mouse.
    void ChooseUndo(QPushButton *button) const
    {
        QAction *item = OpenBatchMenu(button);
        ASSERT_TRUE(item->isEnabled());
        QTest::mouseClick(window_->BatchMenu, Qt::LeftButton, {}, window_->BatchMenu->actionGeometry(item).center());
        EXPECT_FALSE(window_->BatchMenu->isVisible());
    }

    // The third is named outside the list's mask, as a non-standard texture would be.
    static constexpr const char *kNames[] = {"010101s1.bmp", "010102s1.bmp", "010103t1.bmp"};
    std::vector<Bytes> textures_;
};

TEST_F(WindowBatch, WinterRunWritesEveryListedTextureAndLeavesTheLastSelected)
{
    WriteList("010101s1.bmp trailing words are ignored\n"
              "\n"
              "short\n"
              "090909s9.bmp\n"
              "010102s1.bmp\r\n"
              "010103t1.bmp");
    QTest::mouseClick(window_->Button3, Qt::LeftButton);

    // Each selection converts to winter and then to fall; only winter draws on the snow sequence.
    season::SnowGenerator snow;
    EXPECT_EQ(Output("010101w1.bmp"), Converted(textures_[0], season::Season::Winter, 70, snow));
    EXPECT_EQ(Output("010102w1.bmp"), Converted(textures_[1], season::Season::Winter, 70, snow));
    const Bytes lastWinter = Converted(textures_[2], season::Season::Winter, 70, snow);
    EXPECT_EQ(Output("010103w1.bmp"), lastWinter) << "only the seventh character changes";
    EXPECT_FALSE(Output("090909w9.bmp"));
    EXPECT_EQ(std::distance(fs::directory_iterator(Destination()), fs::directory_iterator()), 3);

    EXPECT_EQ(window_->SourceFile, testing::PathIn(Textures(), "010103t1.bmp"));
    EXPECT_EQ(window_->FileListBox1->FileName(), window_->SourceFile);
    EXPECT_EQ(testing::ReadBytes(settings::WorkFilePath(season::Season::Fall)),
              Converted(textures_[2], season::Season::Fall, 12, snow))
        << "the other season's work file holds the last texture's conversion too";
    EXPECT_EQ(window_->Image2->Picture()->Bitmap()->Image().pixel(0, 2), Colours(lastWinter)[textures_[2][1078]]);
    EXPECT_TRUE(errors_.messages().empty());
}

TEST_F(WindowBatch, FallRunIntoTheTextureFolderReplacesOldResultsAndKeepsThemOutOfTheList)
{
    WriteList("010101s1.bmp\n010102s1.bmp\n");
    testing::WriteText(testing::PathIn(Textures(), "010101f1.bmp"), "an older result");
    window_->DirectoryListBox2->SetDirectory(Textures());
    QTest::mouseClick(window_->Button5, Qt::LeftButton);

    season::SnowGenerator snow;
    EXPECT_EQ(testing::ReadBytes(testing::PathIn(Textures(), "010101f1.bmp")),
              Converted(textures_[0], season::Season::Fall, 12, snow));
    EXPECT_EQ(testing::ReadBytes(testing::PathIn(Textures(), "010102f1.bmp")),
              Converted(textures_[1], season::Season::Fall, 12, snow));
    EXPECT_EQ(window_->FileListBox1->count(), 2) << "the summer mask hides the results";
    EXPECT_TRUE(errors_.messages().empty());
}

TEST_F(WindowBatch, TheSelectedTextureIsNotConvertedAgainAndItsEarlierResultIsCopied)
{
    window_->FileListBox1->SetFileName(testing::PathIn(Textures(), "010101s1.bmp"));
    const Bytes selectedWith70 = testing::ReadBytes(settings::WorkFilePath(season::Season::Winter));
    window_->NumEdit1->setNumber(5);
    WriteList("010101s1.bmp\n");
    QTest::mouseClick(window_->Button3, Qt::LeftButton);
    EXPECT_EQ(Output("010101w1.bmp"), selectedWith70);
}

// A window without a destination folder of its own (its list could not enter the program's folder) writes where
// its destination list shows, never into the root.
TEST_F(WindowBatch, WithoutADestinationFolderTheResultsGoWhereTheDestinationListShows)
{
    window_->DestinationFolder.clear();
    ASSERT_EQ(WindowBatchHost(*window_).DestinationFolder(), Destination());
    WriteList("010101s1.bmp\n");
    QTest::mouseClick(window_->Button3, Qt::LeftButton);
    EXPECT_TRUE(Output("010101w1.bmp"));
    EXPECT_TRUE(errors_.messages().empty());
}

// Results that cannot be written (here two whose names a folder holds already) are counted, and one box after the
// run names the folder, how many and the first reason; the results that could be written are there.
TEST_F(WindowBatch, ResultsThatCannotBeWrittenAreNamedInOneBoxAfterTheRun)
{
    WriteList("010101s1.bmp\n010102s1.bmp\n010103t1.bmp\n");
    fs::create_directories(testing::PathIn(Destination(), "010101w1.bmp/in the way"));
    fs::create_directories(testing::PathIn(Destination(), "010103w1.bmp/in the way"));
    QTest::mouseClick(window_->Button3, Qt::LeftButton);
    ASSERT_EQ(errors_.messages().size(), 1u);
    EXPECT_EQ(errors_.messages().front().rfind("2 results were not written to " + Destination() + ": ", 0), 0u)
        << errors_.messages().front();
    EXPECT_TRUE(Output("010102w1.bmp"));
}

// The window's batch keeps each file it replaces, as the command line's does, and never replaces a read-only file,
// which the box after the run names.
TEST_F(WindowBatch, KeepsWhatItReplacesAndLeavesAReadOnlyFile)
{
    WriteList("010101s1.bmp\n010102s1.bmp\n");
    testing::WriteText(testing::PathIn(Destination(), "010101w1.bmp"), "the user's own");
    const std::string readOnly = testing::PathIn(Destination(), "010102w1.bmp");
    testing::WriteText(readOnly, "protected");
    fs::permissions(readOnly, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    QTest::mouseClick(window_->Button3, Qt::LeftButton);
    ASSERT_EQ(errors_.messages().size(), 1u);
    EXPECT_EQ(errors_.messages().front().rfind(
                  "1 result was not written to " + Destination() + ": 010102w1.bmp: " + testing::kReadOnlyIsKept, 0),
              0u)
        << errors_.messages().front();
    EXPECT_EQ(testing::ReadText(readOnly), "protected");
    const std::vector<batch::BackupRunRecord> runs = batch::ListBackupRuns(settings::BackupsFolder());
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs.front().files.size(), 1u);
    EXPECT_EQ(runs.front().files.front().name, "010101w1.bmp");
    EXPECT_EQ(testing::ReadText(settings::BackupsFolder() / runs.front().name / "files" / "010101w1.bmp"),
              "the user's own");
}

TEST_F(WindowBatch, AMissingListDoesNothingButSaySo)
{
    QTest::mouseClick(window_->Button3, Qt::LeftButton);
    EXPECT_TRUE(window_->SourceFile.empty());
    EXPECT_TRUE(fs::is_empty(Destination()));
    EXPECT_TRUE(errors_.messages().empty());
    EXPECT_EQ(Status().rfind("The texture list " + window_->ListFilePath + " was not read: ", 0), 0u) << Status();
}

// After a batch the status line says how many results were written where, how many replaced files were kept and
// how many results were not written; each count but the first only when there are any.
TEST_F(WindowBatch, TheStatusLineSaysWhatTheRunWroteKeptAndDidNotWrite)
{
    WriteList("010101s1.bmp\n010102s1.bmp\n010103t1.bmp\n");
    testing::WriteText(testing::PathIn(Destination(), "010101w1.bmp"), "the user's own");
    fs::create_directories(testing::PathIn(Destination(), "010103w1.bmp/in the way"));
    EXPECT_EQ(Status(), "") << "nothing before a batch";
    QTest::mouseClick(window_->Button3, Qt::LeftButton);
    EXPECT_EQ(Status(), "2 winter textures written to " + Destination() +
                            "; 1 replaced file kept (right-click a batch button to undo); 1 result not written");
    EXPECT_EQ(errors_.messages().size(), 1u) << "the box after the run stays";

    testing::WriteText(testing::PathIn(Destination(), "010101f1.bmp"), "one");
    testing::WriteText(testing::PathIn(Destination(), "010102f1.bmp"), "two");
    QTest::mouseClick(window_->Button5, Qt::LeftButton);
    EXPECT_EQ(Status(), "3 fall textures written to " + Destination() +
                            "; 2 replaced files kept (right-click a batch button to undo)")
        << "only the files of this run's keeping are counted";

    fs::remove_all(testing::PathIn(Destination(), "010103w1.bmp"));
    QTest::mouseClick(window_->Button3, Qt::LeftButton);
    EXPECT_EQ(Status(), "3 winter textures written to " + Destination() +
                            "; 2 replaced files kept (right-click a batch button to undo)");
}

// The batch buttons' menu: its one item is disabled while the store holds no run; it puts back the newest run's
// files through the command line's restore, asking first about those that changed since.
TEST_F(WindowBatch, UndoTheLastBatchPutsBackWhatItReplacedAskingAboutChangedFiles)
{
    std::vector<std::string> asked;
    bool answer = false;
    window_->AskYesNo = [&](const std::string &question) {
        asked.push_back(question);
        return answer;
    };
    EXPECT_FALSE(OpenBatchMenu(window_->Button3)->isEnabled()) << "no run to undo";
    EXPECT_EQ(window_->UndoLastBatchItem->text().toStdString(), "Undo the Last Batch");
    EXPECT_EQ(window_->BatchMenu->actions().size(), 1);
    window_->BatchMenu->hide();

    WriteList("010101s1.bmp\n010102s1.bmp\n010103t1.bmp\n");
    for (const char *name : {"010101w1.bmp", "010102w1.bmp", "010103w1.bmp"})
        testing::WriteText(testing::PathIn(Destination(), name), std::string("old ") + name);
    QTest::mouseClick(window_->Button3, Qt::LeftButton);
    ASSERT_TRUE(errors_.messages().empty()) << errors_.messages().front();
    // One result changed since, and one gone.
    testing::WriteText(testing::PathIn(Destination(), "010102w1.bmp"), "edited after the run");
    fs::remove(testing::PathIn(Destination(), "010103w1.bmp"));

    ChooseUndo(window_->Button5);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front(), "1 file in " + Destination() +
                                 " has changed since the last batch:\n\n010102w1.bmp\n\nPut back what the batch "
                                 "replaced there too? No leaves it as it is and puts back only the others.");
    EXPECT_EQ(testing::ReadText(testing::PathIn(Destination(), "010101w1.bmp")), "old 010101w1.bmp");
    EXPECT_EQ(testing::ReadText(testing::PathIn(Destination(), "010102w1.bmp")), "edited after the run");
    EXPECT_EQ(testing::ReadText(testing::PathIn(Destination(), "010103w1.bmp")), "old 010103w1.bmp");
    EXPECT_EQ(Status(),
              "Put back 2 files the batch replaced in " + Destination() + "; 1 file that changed since left as it is");

    // The run still keeps the changed one; Yes replaces it, and the store keeps only what the undoing replaced.
    answer = true;
    ChooseUndo(window_->Button3);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(testing::ReadText(testing::PathIn(Destination(), "010102w1.bmp")), "old 010102w1.bmp");
    EXPECT_EQ(Status(), "Put back 1 file the batch replaced in " + Destination());
    const std::vector<batch::BackupRunRecord> left = batch::ListBackupRuns(settings::BackupsFolder());
    ASSERT_FALSE(left.empty());
    EXPECT_TRUE(std::ranges::all_of(left, [](const auto &run) { return run.IsRestore(); }));
    EXPECT_FALSE(OpenBatchMenu(window_->Button5)->isEnabled());
    EXPECT_TRUE(errors_.messages().empty());
}

// Without changes nothing is asked.
TEST_F(WindowBatch, UndoWithNothingChangedAsksNothing)
{
    window_->AskYesNo = [](const std::string &question) -> bool {
        ADD_FAILURE() << "asked: " << question;
        return false;
    };
    WriteList("010101s1.bmp\n");
    testing::WriteText(testing::PathIn(Destination(), "010101f1.bmp"), "mine");
    QTest::mouseClick(window_->Button5, Qt::LeftButton);
    ChooseUndo(window_->Button5);
    EXPECT_EQ(testing::ReadText(testing::PathIn(Destination(), "010101f1.bmp")), "mine");
    EXPECT_EQ(Status(), "Put back 1 file the batch replaced in " + Destination());
}

// The batch buttons say which list they take and into which folder they write, following the destination.
TEST_F(WindowBatch, TheBatchButtonsTooltipsNameTheListAndTheDestination)
{
    const auto expected = [&](const char *season, const std::string &folder) {
        return "Writes the " + std::string(season) +
               " variant of every texture the list names, keeping the files it replaces.\nList: " +
               window_->ListFilePath + "\nInto: " + folder + "\nRight-click to undo the last batch.";
    };
    EXPECT_EQ(window_->Button3->toolTip().toStdString(), expected("winter", Destination()));
    EXPECT_EQ(window_->Button5->toolTip().toStdString(), expected("fall", Destination()));
    window_->DirectoryListBox2->SetDirectory(Textures());
    EXPECT_EQ(window_->Button5->toolTip().toStdString(), expected("fall", Textures()));
}

// The command line's run must give the very bytes of the window's run started on the same inputs: the same
// snow sequence from the start, and a texture that is selected already not converted again.
TEST_F(WindowBatch, TheCommandLineWritesTheSameBytesAsTheWindowsRun)
{
    {
        season::SnowGenerator fresh;
        season::SnowGenerator advanced;
        (void)Converted(textures_[0], season::Season::Winter, 70, advanced);
        ASSERT_NE(Converted(textures_[0], season::Season::Winter, 70, fresh),
                  Converted(textures_[0], season::Season::Winter, 70, advanced))
            << "the fixture must draw on the snow sequence";
    }
    WriteList("010101s1.bmp\n010101s1.bmp\n010102s1.bmp\n010101s1.bmp\n010103t1.bmp\n");
    QTest::mouseClick(window_->Button3, Qt::LeftButton);
    QTest::mouseClick(window_->Button5, Qt::LeftButton);
    ASSERT_TRUE(errors_.messages().empty()) << errors_.messages().front();

    const std::string commandLine = testing::PathIn(Root(), "cli");
    for (const testing::ProcessResult &run : RunCommandLine(commandLine))
        ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char *name :
         {"010101w1.bmp", "010102w1.bmp", "010103w1.bmp", "010101f1.bmp", "010102f1.bmp", "010103f1.bmp"}) {
        ASSERT_TRUE(Output(name)) << name;
        EXPECT_EQ(testing::ReadBytes(commandLine + "/" + name), *Output(name)) << name;
    }
}

// A fall run copies no winter result, yet every selection converts to winter too: the snow sequence stands where
// the window's does for whatever runs next in the process. The command line's commands run here one after the other
// in one process, with one generator, as the window's two buttons do.
TEST_F(WindowBatch, AFallRunDrawsTheSnowOfItsWinterConversionsAsTheWindowDoes)
{
    WriteList("010101s1.bmp\n010102s1.bmp\n010102s1.bmp\n");
    QTest::mouseClick(window_->Button5, Qt::LeftButton);
    QTest::mouseClick(window_->Button3, Qt::LeftButton);
    ASSERT_TRUE(errors_.messages().empty()) << errors_.messages().front();

    const std::string commandLine = testing::PathIn(Root(), "cli");
    fs::create_directories(commandLine);
    season::SnowGenerator snow;
    for (const char *season : {"fall", "winter"}) {
        const std::vector<std::string> words{"batch",      season,     "--out",  commandLine,
                                             "--textures", Textures(), "--list", testing::PathIn(Root(), "list.txt"),
                                             "--winter",   "70",       "--fall", "12"};
        const std::vector<std::string_view> arguments(words.begin(), words.end());
        std::ostringstream out;
        std::ostringstream err;
        ASSERT_EQ(cli::RunCommandLine(arguments, out, err, snow), 0) << err.str();
    }
    EXPECT_NE(snow.State(), 1u) << "the fixture must turn entries to snow";
    for (const char *name : {"010101w1.bmp", "010102w1.bmp", "010101f1.bmp", "010102f1.bmp"}) {
        ASSERT_TRUE(Output(name)) << name;
        EXPECT_EQ(testing::ReadBytes(commandLine + "/" + name), *Output(name)) << name;
    }
}

// Inputs where the window and the command line once parted ways. Each row changes the texture folder of the fixture,
// whose list names 010101s1.bmp, 010102s1.bmp and 010103t1.bmp; both programs then run both seasons.
struct Divergence {
    const char *name;
    std::function<bool(const std::string &textures)> prepare;  // False when the system cannot make the input.
    std::string message;          // The error that ends the runs ("@" for the texture folder); empty when none.
    std::string firstWinterFrom;  // The file whose conversion 010101w1.bmp must be; empty when there is none.
};

void Resize(const std::string &file, std::uintmax_t size)
{
    fs::resize_file(file, size);
}

const Divergence kDivergences[] = {
    // A texture beyond the limit must never get the texture before it as its result.
    {"TextureOverTheLimit",
     [](const std::string &textures) {
         Resize(textures + "/010102s1.bmp", testing::kTextureLimitBytes + 1);
         return true;
     },
     testing::TooLargeToOpen("@/010102s1.bmp"), "010101s1.bmp"},
    // A pipe under a listed name is refused at once instead of waiting for a writer.
    {"NamedPipe",
     [](const std::string &textures) {
         fs::remove(textures + "/010102s1.bmp");
         return testing::MakeFifo(textures + "/010102s1.bmp");
     },
     testing::CannotOpenFile("@/010102s1.bmp"), "010101s1.bmp"},
    // The name's own spelling wins over one in another case.
    {"BothLetterCases",
     [](const std::string &textures) {
         testing::WriteBytes(textures + "/010101S1.BMP", tools::EncodeBitmap8(Texture(222)));
         return std::distance(fs::directory_iterator(textures), fs::directory_iterator()) == 4;
     },
     "", "010101s1.bmp"},
    // A name listed in another case than the file's still finds it.
    {"OnlyAnotherCase",
     [](const std::string &textures) {
         fs::rename(textures + "/010101s1.bmp", textures + "/010101S1.BMP");
         return true;
     },
     "", "010101S1.BMP"},
    // Cut short: the headers, or the colour table, incomplete.
    {"TruncatedTo30Bytes",
     [](const std::string &textures) {
         Resize(textures + "/010102s1.bmp", 30);
         return true;
     },
     testing::kNotAValidBitmap, "010101s1.bmp"},
    {"TruncatedTo1000Bytes",
     [](const std::string &textures) {
         Resize(textures + "/010102s1.bmp", 1000);
         return true;
     },
     testing::kNotAValidBitmap, "010101s1.bmp"},
};

class WindowBatchDivergence : public WindowBatch, public ::testing::WithParamInterface<Divergence> {};

TEST_P(WindowBatchDivergence, BothProgramsWriteTheSameBytesAndStopWithTheSameError)
{
    const Divergence &c = GetParam();
    if (!c.prepare(Textures()))
        GTEST_SKIP() << "this system cannot make the input";
    WriteList("010101s1.bmp\n010102s1.bmp\n010103t1.bmp\n");
    // "@/" stands for the texture folder with the system's delimiter after it.
    const auto expand = [this](std::string text) {
        if (const std::size_t at = text.find("@/"); at != std::string::npos)
            text.replace(at, 2, testing::PathIn(Textures(), ""));
        return text;
    };
    QTest::mouseClick(window_->Button3, Qt::LeftButton);
    QTest::mouseClick(window_->Button5, Qt::LeftButton);
    std::vector<std::string> expected;
    if (!c.message.empty())
        expected = {expand(c.message), expand(c.message)};
    EXPECT_EQ(errors_.messages(), expected);

    const std::string commandLine = testing::PathIn(Root(), "cli");
    for (const testing::ProcessResult &run : RunCommandLine(commandLine)) {
        EXPECT_EQ(run.exitCode, c.message.empty() ? 0 : 1) << run.err;
        if (!c.message.empty()) {
            EXPECT_NE(run.err.find(expand(c.message)), std::string::npos) << run.err;
        }
    }
    const auto filesIn = [](const std::string &folder) {
        std::map<std::string, Bytes> files;
        for (const auto &entry : fs::directory_iterator(folder))
            files[entry.path().filename().string()] = testing::ReadBytes(entry.path());
        return files;
    };
    EXPECT_EQ(filesIn(commandLine), filesIn(Destination()));
    season::SnowGenerator snow;
    EXPECT_EQ(Output("010101w1.bmp"), Converted(testing::ReadBytes(testing::PathIn(Textures(), c.firstWinterFrom)),
                                                season::Season::Winter, 70, snow));
    if (!c.message.empty()) {
        EXPECT_FALSE(Output("010102w1.bmp")) << "no result under the name of the texture that ended the run";
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, WindowBatchDivergence, ::testing::ValuesIn(kDivergences), testing::RowName());

class WindowBatchStops : public WindowBatch, public ::testing::WithParamInterface<testing::FailingFile> {};

TEST_P(WindowBatchStops, AtATextureThatIsNoBitmapKeepingEarlierResults)
{
    testing::WriteBytes(testing::PathIn(Textures(), "010102s1.bmp"), GetParam().bytes);
    WriteList("010101s1.bmp\n010102s1.bmp\n010103t1.bmp\n");
    QTest::mouseClick(window_->Button3, Qt::LeftButton);

    EXPECT_EQ(errors_.messages(), (std::vector<std::string>{GetParam().message}));
    EXPECT_TRUE(Output("010101w1.bmp"));
    EXPECT_FALSE(Output("010102w1.bmp"));
    EXPECT_FALSE(Output("010103w1.bmp")) << "the run ended";
    EXPECT_TRUE(window_->isEnabled());
}

// The run ends at a texture whose result is no bitmap, and the window shows that texture alone, as selecting it does.
TEST_F(WindowBatch, AtATextureWhoseResultIsNoBitmapShowsThatTextureAlone)
{
    testing::WriteBytes(testing::PathIn(Textures(), "010102s1.bmp"), testing::BitMaskedTexture());
    WriteList("010101s1.bmp\n010102s1.bmp\n010103t1.bmp\n");
    QTest::mouseClick(window_->Button3, Qt::LeftButton);

    EXPECT_EQ(errors_.messages(), (std::vector<std::string>{testing::kNotAValidBitmap}));
    EXPECT_EQ(window_->SourceFile, testing::PathIn(Textures(), "010102s1.bmp"));
    EXPECT_EQ(window_->Image1->Picture()->Bitmap()->Image().size(), QSize(20, 20));
    EXPECT_TRUE(window_->Image2->Picture()->Bitmap()->Image().isNull());
    EXPECT_TRUE(window_->Image3->Picture()->Bitmap()->Image().isNull());
    EXPECT_FALSE(fs::exists(settings::WorkFilePath(season::Season::Winter)));
    EXPECT_TRUE(Output("010101w1.bmp"));
    EXPECT_FALSE(Output("010102w1.bmp"));
}

INSTANTIATE_TEST_SUITE_P(Bad, WindowBatchStops,
                         ::testing::Values(testing::FailingFile{"Text", Bytes(2000, 'x'), testing::kNotAValidBitmap},
                                           testing::FailingFile{"Empty", Bytes{}, testing::kNotAValidBitmap},
                                           testing::FailingFile{"TruncatedHeader", Bytes{'B', 'M', 0, 0, 0, 0},
                                                                testing::kStreamReadError}),
                         testing::RowName());

}  // namespace
}  // namespace hoarvale::app
