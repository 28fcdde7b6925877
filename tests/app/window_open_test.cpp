/*
 * Tests the ways a texture gets into the window: a drop of files or folders, a choice in the file
 * list, and a name given at the program's start. The Opening fixture prepares folders and settings
 * before the window is made, and its tests then drive the window and compare its paths, lists,
 * images, error boxes and work files with what they expect. The expected work files are converted
 * afresh from the same bitmap bytes, so the comparison is byte for byte. The argument tests call
 * the parsing functions directly, and those for help and version also run the built program and
 * compare its output.
 */
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/season_textures.h"
#include "app/start_arguments.h"
#include "app/window_fixture.h"
#include "platform/gui/directory_list_box.h"
#include "platform/gui/file_list_box.h"
#include "platform/gui/image.h"
#include "settings/work_files.h"
#include "support/build_paths.h"
#include "support/bytes.h"
#include "support/environment_variables.h"
#include "support/expected_texts.h"
#include "support/native_paths.h"
#include "support/processes.h"
#include "support/test_files.h"

namespace hoarvale::app {
namespace {

using namespace testing_window;
namespace fs = std::filesystem;

// A stored texture folder with one texture, and elsewhere a folder with the texture the tests open from outside.
class Opening : public MainWindow {
protected:
    Opening()
    {
        // Folders and settings have to be in place before Open() makes the window, because the
        // tests expect the stored folder to be listed from the start.
        fs::create_directories(Stored());
        fs::create_directories(Elsewhere());
        // The stored texture is built from another number than texture_, and some tests open a
        // file of this same name elsewhere, so the folder and the content tell which one was
        // taken.
        testing::WriteBytes(testing::PathIn(Stored(), "010101s1.bmp"), tools::EncodeBitmap8(Texture(100)));
        texture_ = tools::EncodeBitmap8(Texture(3));
        StoreSettings("\"Texture\"=\"" + Stored() + "\"\n");
    }

    // Root() is canonical, so paths built on it can be compared as plain text with the folders the
    // window reports.
    std::string Stored() const { return testing::PathIn(Root(), "stored"); }
    std::string Elsewhere() const { return testing::PathIn(Root(), "elsewhere"); }
    void OpenAndShow()
    {
        // Show() uses window_ unchecked, so Open() must have filled it first.
        Open();
        Show();
    }
    // The window shows the file selected in its folder, and its two seasons made with the stored numbers.
    void ExpectOpened(const std::string &path)
    {
        // The message after << is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(errors_.messages().empty()) << errors_.messages().front();
        // The path must be absolute and spelled as the window spells it, since these are text
        // comparisons: for <root>/elsewhere/photo.bmp both folder checks expect <root>/elsewhere.
        EXPECT_EQ(window_->TextureFolder, fs::path(path).parent_path().string());
        EXPECT_EQ(window_->DirectoryListBox1->Directory(), fs::path(path).parent_path().string());
        EXPECT_EQ(window_->FileListBox1->FileName(), path);
        EXPECT_EQ(window_->SourceFile, path);
        season::SnowGenerator snow;
        // A missing work file reads as no value and so fails the comparison. The fixture stores
        // only the texture folder, so 70 and 12 must match the numbers the window uses when the
        // settings name none.
        EXPECT_EQ(WorkFile(season::Season::Winter), Converted(texture_, season::Season::Winter, 70, snow));
        EXPECT_EQ(WorkFile(season::Season::Fall), Converted(texture_, season::Season::Fall, 12, snow));
        EXPECT_FALSE(window_->Image1->Picture()->Bitmap()->Image().isNull());
        EXPECT_FALSE(window_->Image2->Picture()->Bitmap()->Image().isNull());
        EXPECT_FALSE(window_->Image3->Picture()->Bitmap()->Image().isNull());
    }
    // The window as it starts without a file: the stored folder listed, nothing selected or converted.
    void ExpectUntouched()
    {
        EXPECT_EQ(window_->TextureFolder, Stored());
        EXPECT_EQ(window_->DirectoryListBox1->Directory(), Stored());
        // The one entry is the texture the constructor wrote; a test that adds another listed file
        // to the stored folder would break this count.
        EXPECT_EQ(window_->FileListBox1->count(), 1);
        EXPECT_EQ(window_->SourceFile, "");
        EXPECT_FALSE(WorkFile(season::Season::Winter));
        EXPECT_FALSE(WorkFile(season::Season::Fall));
    }
    // Drags the items over the window and drops them, as the desktop does; returns whether the window took them.
    bool Drop(const QList<QUrl> &urls, const QString &text = {})
    {
        // The events keep only a pointer to this data. sendEvent returns after the window has
        // handled the event, so a local object lives long enough.
        QMimeData data;
        // URLs and text are set only when given, so that a drag of plain text offers no URL list
        // at all, not even an empty one.
        if (!urls.isEmpty())
            data.setUrls(urls);
        if (!text.isEmpty())
            data.setText(text);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window_.get(), &enter);
        // The drop is sent even if the drag was refused, so the window's answer to each event is
        // tested on its own before the two are compared.
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window_.get(), &drop);
        EXPECT_EQ(enter.isAccepted(), drop.isAccepted()) << "the drag promises what the drop does";
        return drop.isAccepted();
    }
    static QUrl Local(const std::string &path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }

    // The bytes of the bitmap file: tests write them to disk, and ExpectOpened converts the same
    // bytes to get the expected seasons.
    Bytes texture_;
};

// Both names: one the source list's mask shows, and one it hides until the selection narrows the mask.
class DroppingABitmap : public Opening, public ::testing::WithParamInterface<const char *> {};

TEST_P(DroppingABitmap, SelectsItInItsFolderAndConvertsIt)
{
    const std::string path = testing::PathIn(Elsewhere(), GetParam());
    testing::WriteBytes(path, texture_);
    testing::WriteText(testing::PathIn(Elsewhere(), "notes.txt"), "not a bitmap");
    OpenAndShow();

    // A file that is no bitmap ahead of it in the drop is passed over.
    EXPECT_TRUE(Drop({Local(testing::PathIn(Elsewhere(), "notes.txt")), Local(path)}));
    ExpectOpened(path);
}

// GoogleTest allows only letters, digits and underscores in these names, so the extension with its
// dot is cut off: photo.bmp gives the test name photo.
INSTANTIATE_TEST_SUITE_P(Names, DroppingABitmap, ::testing::Values("010101s1.bmp", "photo.bmp"),
                         [](const auto &info) { return fs::path(info.param).stem().string(); });

// A dropped folder is the source folder, as a click in the folder list makes it: listed, nothing selected, and the
// next texture chosen there converted; the folder is taken even after a file that is no bitmap.
TEST_F(Opening, DroppingAFolderMakesItTheSourceFolder)
{
    const std::string path = testing::PathIn(Elsewhere(), "010101s1.bmp");
    testing::WriteBytes(path, texture_);
    testing::WriteText(testing::PathIn(Root(), "notes.txt"), "not a bitmap");
    OpenAndShow();

    EXPECT_TRUE(Drop({Local(testing::PathIn(Root(), "notes.txt")), Local(Elsewhere())}));
    EXPECT_TRUE(errors_.messages().empty());
    EXPECT_EQ(window_->DirectoryListBox1->Directory(), Elsewhere());
    EXPECT_EQ(window_->TextureFolder, Elsewhere());
    // Only the texture lies in this folder; notes.txt was written to the root, so it cannot add to
    // the count.
    EXPECT_EQ(window_->FileListBox1->count(), 1);
    EXPECT_EQ(window_->SourceFile, "");
    EXPECT_FALSE(WorkFile(season::Season::Winter));

    // Selecting by name stands in for the click in the list, and must lead to the same state as
    // opening the file directly.
    window_->FileListBox1->SetFileName(path);
    ExpectOpened(path);
}

TEST_F(Opening, DroppingAnythingElseIsRefusedAndChangesNothing)
{
    // Both files have names like real textures, so only their content can get them refused: one
    // holds 2000 letters, the other no bytes.
    testing::WriteText(testing::PathIn(Elsewhere(), "010102s1.bmp"), std::string(2000, 'x'));
    testing::WriteBytes(testing::PathIn(Elsewhere(), "010103s1.bmp"), {});
    OpenAndShow();

    struct Case {
        const char *name;
        QList<QUrl> urls;
        QString text;
    };
    // 010104s1.bmp is not written anywhere. The plain text is the path of a texture that does
    // exist, so it must be refused for being text and not for a missing file.
    const Case cases[] = {
        {"TextNamedLikeATexture", {Local(testing::PathIn(Elsewhere(), "010102s1.bmp"))}, {}},
        {"EmptyFile", {Local(testing::PathIn(Elsewhere(), "010103s1.bmp"))}, {}},
        {"MissingFile", {Local(testing::PathIn(Elsewhere(), "010104s1.bmp"))}, {}},
        {"RemoteAddress", {QUrl("https://example.org/010101s1.bmp")}, {}},
        {"PlainText", {}, QString::fromStdString(testing::PathIn(Stored(), "010101s1.bmp"))},
    };
    // One window serves all the cases, so a change left behind by one drop would also show in the
    // checks of the next.
    for (const Case &c : cases) {
        EXPECT_FALSE(Drop(c.urls, c.text)) << c.name;
        ExpectUntouched();
        EXPECT_TRUE(errors_.messages().empty()) << c.name;
    }
}

TEST(StartArguments, TheFirstNameIsMadeAbsoluteAndTheRestIsSaidToBeIgnored)
{
    const std::string here = fs::current_path().string();
    // Kept in a variable because the cases hold a pointer to its characters, which must stay valid
    // through the loop.
    const std::string absolute = testing::NativePath("/textures/a.bmp");
    struct Case {
        std::vector<const char *> arguments;
        std::string file;
        std::vector<std::string> ignored;
    };
    // The first entry is the program's own name and is skipped. Dots are resolved by text alone:
    // ./textures/../b.bmp becomes b.bmp in the current folder, with no textures folder needed.
    // After the first -- everything is a name, so -a.bmp is opened and the second -- is reported
    // as one name too many; a lone - is a name as well.
    const Case cases[] = {
        {{"kestrune"}, "", {}},
        {{"kestrune", ""}, "", {}},
        {{"kestrune", absolute.c_str(), "b.bmp"}, absolute, {"'b.bmp': the window opens one texture"}},
        {{"kestrune", "a.bmp"}, testing::PathIn(here, "a.bmp"), {}},
        {{"kestrune", "./textures/../b.bmp"}, testing::PathIn(here, "b.bmp"), {}},
        {{"kestrune", "--", "a.bmp"}, testing::PathIn(here, "a.bmp"), {}},
        {{"kestrune", "--", "-a.bmp", "--"}, testing::PathIn(here, "-a.bmp"), {"'--': the window opens one texture"}},
        {{"kestrune", "--verbose", "a.bmp"},
         testing::PathIn(here, "a.bmp"),
         {"'--verbose': not an option the window knows"}},
        {{"kestrune", "-"}, testing::PathIn(here, "-"), {}},
    };
    for (const Case &c : cases) {
        std::vector<char *> argv;
        for (const char *argument : c.arguments)
            argv.push_back(const_cast<char *>(argument));
        const StartArguments start = ReadStartArguments(argv);
        EXPECT_EQ(start.file, c.file) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(start.ignored, c.ignored) << ::testing::PrintToString(c.arguments);
    }
}

// --help and --version are answered in the GNU form, by the program itself before Qt starts: with no display and no
// platform named, which would end Qt's start.
TEST(StartArguments, HelpAndVersionAreAnsweredWithoutADisplay)
{
    struct Case {
        const char *name;
        std::vector<std::string> arguments;
        const char *starts;  // The answer's start; empty: the window opens.
    };
    const Case cases[] = {
        {.name = "Help", .arguments = {"--help"}, .starts = "Usage: kestrune [OPTION]... [FILE]\n"},
        {.name = "Version", .arguments = {"--version"}, .starts = "kestrune (Hoarvale) "},
        {.name = "TheFirstOfThemWins", .arguments = {"--version", "--help"}, .starts = "kestrune (Hoarvale) "},
        {.name = "AfterAQtOptionAndAFile",
         .arguments = {"-platform", "offscreen", "a.bmp", "--help"},
         .starts = "Usage: kestrune"},
        {.name = "AfterTheEndOfOptionsANameOnly", .arguments = {"--", "--help"}, .starts = ""},
        {.name = "NoAbbreviation", .arguments = {"--hel"}, .starts = ""},
    };
    std::vector<std::pair<const char *, std::optional<std::string>>> saved;
    // The program run below inherits this environment, so removing the variables here leaves it
    // without a display or a platform too.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char *value = std::getenv(name);
        // The value is copied before the variable is removed, because the pointer from getenv may
        // not outlive a change to the environment. No value records that the variable was not set.
        saved.emplace_back(name, value == nullptr ? std::nullopt : std::optional<std::string>(value));
        testing::RemoveVariable(name);
    }
    for (const Case &c : cases) {
        std::vector<char *> argv{const_cast<char *>("kestrune")};
        for (const std::string &argument : c.arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        const std::optional<std::string> answer = AnswerWithoutWindow(argv);
        // Every text starts with the empty one, so these cases are checked for having no answer
        // and then left. The program is not run for them, as it would go on to open its window.
        if (std::string_view(c.starts).empty()) {
            EXPECT_FALSE(answer) << c.name;
            continue;
        }
        ASSERT_TRUE(answer) << c.name;
        EXPECT_TRUE(answer->starts_with(c.starts)) << c.name << ": " << *answer;
        const testing::ProcessResult run = testing::RunProcess(testing::build::kKestrune, c.arguments);
        EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
        // The program must print exactly what the function returned, which ties the two together
        // beyond the opening words checked above.
        EXPECT_EQ(run.out, *answer) << c.name;
        EXPECT_EQ(run.err, "") << c.name;
    }
    for (const auto &[name, value] : saved) {
        // Variables that were not set before stay removed; the others get their old value back for
        // later tests in this process.
        if (value)
            testing::SetVariable(name, *value);
    }
}

// As the program starts: the argument taken in the working directory at start, the window made and shown, then
// the file opened.
class StartingWithAFile : public Opening {
protected:
    void StartWith(const char *relative)
    {
        char program[] = "kestrune";
        std::vector<char *> argv{program, const_cast<char *>(relative)};
        // The name is resolved before the window exists, while the working directory is still the
        // one the fixture set, so here/photo.bmp means that file under Start() whatever happens to
        // the directory later.
        const std::string file = ReadStartArguments(argv).file;
        OpenAndShow();
        window_->OpenTexture(file);
    }
};

// The window's own results are no textures to open: each is refused with the box, and stays as it was.
TEST_F(Opening, AWorkFileIsRefusedAndKept)
{
    const std::string path = testing::PathIn(Elsewhere(), "photo.bmp");
    testing::WriteBytes(path, texture_);
    OpenAndShow();
    // Opening a texture first makes both work files, so there is something to refuse and to
    // compare afterwards.
    window_->OpenTexture(path);
    std::vector<std::string> refusals;
    for (const season::Season season : {season::Season::Winter, season::Season::Fall}) {
        const std::string workFile = settings::WorkFilePath(season).string();
        const auto before = WorkFile(season);
        ASSERT_TRUE(before);
        // The window takes this drop, unlike the ones refused outright, and the refusal comes as
        // an error box.
        ASSERT_TRUE(Drop({Local(workFile)}));
        // The captured messages add up over the loop: one is expected after Winter and two after
        // Fall, so an extra box would fail the comparison.
        refusals.push_back(testing::CannotOpenFile(workFile));
        EXPECT_EQ(errors_.messages(), refusals);
        EXPECT_EQ(WorkFile(season), before);
    }
}

TEST_F(StartingWithAFile, ShowsItSelectedInItsFolderWithItsSeasons)
{
    fs::create_directories(testing::PathIn(Start(), "here"));
    testing::WriteBytes(testing::PathIn(Start(), "here/photo.bmp"), texture_);
    StartWith("here/photo.bmp");
    ExpectOpened(testing::PathIn(Start(), "here/photo.bmp"));
}

TEST_F(StartingWithAFile, ThatIsMissingStartsAsWithoutOneAndSaysWhy)
{
    // No such file is written. The box is expected to name the full path, though the argument was
    // relative.
    StartWith("gone.bmp");
    EXPECT_EQ(errors_.messages(),
              (std::vector<std::string>{testing::CannotOpenFile(testing::PathIn(Start(), "gone.bmp"))}));
    ExpectUntouched();
}

TEST_F(StartingWithAFile, ThatIsNoBitmapGivesTheBoxAClickGives)
{
    // Dropped content of this kind is turned away without a box, but a file named at the start
    // goes through OpenTexture, which selects it and then reports it.
    testing::WriteText(testing::PathIn(Start(), "010102s1.bmp"), std::string(2000, 'x'));
    StartWith("010102s1.bmp");
    EXPECT_EQ(errors_.messages(), (std::vector<std::string>{testing::kNotAValidBitmap}));
    EXPECT_EQ(window_->SourceFile, testing::PathIn(Start(), "010102s1.bmp")) << "selected, as a click selects it";
    // The selection stays although the conversion failed, and neither season may leave a work file
    // behind.
    EXPECT_FALSE(WorkFile(season::Season::Winter));
    EXPECT_FALSE(WorkFile(season::Season::Fall));
}

}  // namespace
}  // namespace hoarvale::app
