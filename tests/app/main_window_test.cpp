#include "app/main_window.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/window_fixture.h"
#include "controls/numedit.h"
#include "platform/base/beep.h"
#include "platform/base/exceptions.h"
#include "platform/base/native_path.h"
#include "platform/files/folders.h"
#include "platform/gui/application.h"
#include "platform/gui/directory_list_box.h"
#include "platform/gui/file_list_box.h"
#include "platform/gui/save_dialog.h"
#include "platform/gui/updown.h"
#include "season/season.h"
#include "settings/stored_settings.h"
#include "settings/work_files.h"
#include "support/hive_test_files.h"
#include "support/named_rows.h"
#include "support/native_paths.h"
#include "support/test_files.h"
#include "support/test_registry_keys.h"

namespace hoarvale::app {
namespace {

using namespace testing_window;
namespace fs = std::filesystem;
using platform::GetCurrentDir;
using testing::PrintTo;

struct StartCase {
    const char *name;
    bool host = false;
    const char *stored = "";  // Values of the settings section, with "@/" for the temporary root.
    bool startInProgramFolder = false;
    // What the window holds once constructed and once first shown; "@/" stands for the temporary root, "<start>"
    // for the working directory at start, "<program>" for the program's folder as the lists show it.
    int beeps = 0;
    const char *sourceListAfterConstruction = "";
    const char *destination = "";
    const char *textureAfterShowing = "";
    int winter = 70;
    int fall = 12;
    int sourceFiles = 0;
};

class StartSituations : public MainWindow, public ::testing::WithParamInterface<StartCase> {
protected:
    std::string Expand(std::string text) const
    {
        for (const auto &[marker, value] :
             {std::pair<std::string, std::string>{"<start>", Start()}, {"<program>", ProgramFolderShown()}}) {
            for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker))
                text.replace(at, marker.size(), value);
        }
        // "@/" and what follows it, up to a quote or the end, is a path below the root in this system's form.
        for (std::size_t at = text.find("@/"); at != std::string::npos; at = text.find("@/")) {
            const std::size_t end = std::min(text.find('"', at), text.size());
            text.replace(at, end - at, testing::PathIn(Root(), text.substr(at + 2, end - at - 2)));
        }
        return text;
    }
};

TEST_P(StartSituations, ConstructAndFirstShowAsTheLocationsSay)
{
    const StartCase &start = GetParam();
    if (start.host)
        InstallHost();
    if (*start.stored != '\0')
        StoreSettings(Expand(start.stored));
    if (start.startInProgramFolder)
        platform::SetCurrentDir(ProgramFolderShown());

    TForm1 &window = Open();
    EXPECT_EQ(beeps_, start.beeps);
    EXPECT_EQ(window.ProgramFolder, testing::PathIn(ProgramFolderShown(), ""));
    EXPECT_EQ(window.ListFilePath, testing::PathIn(ProgramFolderShown(), "Kestrune.txt"));
    EXPECT_EQ(window.DirectoryListBox1->Directory(), Expand(start.sourceListAfterConstruction));
    // Without a destination both lists kept the working directory of the start.
    EXPECT_EQ(window.DirectoryListBox2->Directory(),
              *start.destination != '\0' ? ProgramFolderShown() : Expand(start.sourceListAfterConstruction));
    EXPECT_EQ(window.DestinationFolder, Expand(start.destination));
    EXPECT_EQ(window.FileListBox1->count(), 0) << "nothing is read before the first showing";
    EXPECT_EQ(window.NumEdit1->text().toStdString(), std::to_string(start.winter));
    EXPECT_EQ(window.NumEdit2->text().toStdString(), std::to_string(start.fall));

    Show();
    EXPECT_EQ(window.TextureFolder, Expand(start.textureAfterShowing));
    EXPECT_EQ(window.SourceFile, "");
    EXPECT_EQ(window.FileListBox1->count(), start.sourceFiles);
    EXPECT_TRUE(window.NumEdit1->hasFocus());
    EXPECT_TRUE(errors_.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, StartSituations,
                         ::testing::Values(StartCase{.name = "NoHostAndNoSettings",
                                                     .beeps = 1,
                                                     .sourceListAfterConstruction = "<start>",
                                                     .destination = "<program>",
                                                     .textureAfterShowing = "<start>"},
                                           StartCase{.name = "Host",
                                                     .host = true,
                                                     .sourceListAfterConstruction = "@/cfs/Texture",
                                                     .destination = "<program>",
                                                     .textureAfterShowing = "@/cfs/Texture",
                                                     .sourceFiles = 2},
                                           StartCase{.name = "StoredNumbersHeldWithinTheFields",
                                                     .host = true,
                                                     .stored = "\"Winter\"=\"300\"\n\"Fall\"=\"-5\"\n",
                                                     .sourceListAfterConstruction = "@/cfs/Texture",
                                                     .destination = "<program>",
                                                     .textureAfterShowing = "@/cfs/Texture",
                                                     .winter = 255,
                                                     .fall = -5,
                                                     .sourceFiles = 2},
                                           // Both lists stay at the working directory and the destination stays empty.
                                           StartCase{.name = "StoredFolderThatWasDeleted",
                                                     .host = true,
                                                     .stored = "\"Texture\"=\"@/gone\"\n",
                                                     .sourceListAfterConstruction = "<start>",
                                                     .destination = "",
                                                     .textureAfterShowing = "<start>"},
                                           StartCase{.name = "ProgramFolderAsWorkingDirectory",
                                                     .startInProgramFolder = true,
                                                     .beeps = 1,
                                                     .sourceListAfterConstruction = "<program>",
                                                     .destination = "<program>",
                                                     .textureAfterShowing = "<program>"}),
                         testing::RowName());

// A value of another type is shown in the box, and the window starts with the defaults and the host's folder.
TEST_F(MainWindow, AStoredSettingOfAnotherTypeIsShownAndTheDefaultsStart)
{
    InstallHost();
    StoreSettings("\"Winter\"=dword:00000046\n\"Fall\"=\"20\"\n");

    TForm1 &window = Open();
    EXPECT_EQ(errors_.messages(), std::vector<std::string>{"Invalid data type for 'Winter'"});
    EXPECT_EQ(window.NumEdit1->Text(), "70");
    EXPECT_EQ(window.NumEdit2->Text(), "12");
    EXPECT_EQ(window.DirectoryListBox1->Directory(), HostTextures());
}

#ifdef __GLIBC__
// The window reads its settings at start-up and keeps nothing of the parsed file while it runs, however large.
TEST_F(MainWindow, KeepsNothingOfALargeSettingsFileOnceStarted)
{
    if (!testing::kHiveFilesHere)
        GTEST_SKIP() << "the settings are in the registry here";
    std::string keys;
    for (int i = 0; keys.size() < 8 * 1024 * 1024; ++i)
        keys += "[HKEY_CURRENT_USER\\Software\\Other\\K" + std::to_string(i) + "]\n";
    StoreSettings("\"Winter\"=\"80\"\n" + keys);
    // A file changed a moment ago is read again at every look; one changed an hour ago could be kept once read.
    fs::last_write_time(testing::UserHivePath(folders_), fs::file_time_type::clock::now() - std::chrono::hours(1));
    const auto inUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
    };
    const std::int64_t before = inUse();

    TForm1 &window = Open();
    EXPECT_EQ(window.NumEdit1->Text(), "80") << "the settings were read";
    const std::int64_t grown = inUse() - before;
    EXPECT_LT(grown, static_cast<std::int64_t>(keys.size() / 4)) << grown << " bytes more in use";
}
#endif

class Closing : public MainWindow {
protected:
    Closing()
    {
        InstallHost();
        Open();
        Show();
        window_->NumEdit1->setText("300");  // Typed but never validated: stored as typed.
        window_->NumEdit2->setNumber(7);
        settings::PrepareWorkFolder();
        for (const season::Season season : {season::Season::Winter, season::Season::Fall})
            testing::WriteText(settings::WorkFilePath(season), "work");
    }
    bool WorkFilesExist() const
    {
        return fs::exists(settings::WorkFilePath(season::Season::Winter)) ||
               fs::exists(settings::WorkFilePath(season::Season::Fall));
    }
    // Expects the store to hold the four settings, each once and in the order they are stored, with these numbers.
    void ExpectStored(const std::string &winter, const std::string &fall) const
    {
#ifdef _WIN32
        // Windows lists a key's values in the order they were first set. Wine keeps them sorted by name, so there
        // only the values show; the order is seen where the hive files keep it.
        std::vector<std::pair<std::string, std::string>> stored{{"Texture", HostTextures()},
                                                                {"Winter", winter},
                                                                {"Fall", fall},
                                                                { "Destination",
                                                                  ProgramFolderShown() }};
        if (testing::UnderWine())
            std::ranges::sort(stored);
        EXPECT_EQ(testing::UserStringValues("Software\\Brannick\\Rimefold"), stored);
#else
        EXPECT_EQ(testing::ReadText(testing::UserHivePath(folders_)),
                  "REGEDIT4\n\n" + std::string(kStoreKeyLine) + "\n" + std::string(kSectionLine) + "\"Texture\"=\"" +
                      HostTextures() + "\"\n\"Winter\"=\"" + winter + "\"\n\"Fall\"=\"" + fall +
                      "\"\n\"Destination\"=\"" + ProgramFolderShown() + "\"\n");
#endif
    }
};

TEST_F(Closing, StoresTheFourSettingsInOrderThenDeletesTheWorkFiles)
{
    EXPECT_TRUE(window_->close());
    ExpectStored("300", "7");
    EXPECT_FALSE(WorkFilesExist());
    EXPECT_EQ(window_->SettingsFile, nullptr);
    EXPECT_TRUE(errors_.messages().empty());
}

// The first close gives the store up; a window shown again and closed once more opens it anew and stores what it
// holds then in place of the first close's values, and removes the work files written meanwhile.
TEST_F(Closing, ASecondCloseStoresTheNewSettingsInPlaceOfTheFirst)
{
    ASSERT_TRUE(window_->close());
    Show();
    window_->NumEdit1->setText("120");
    window_->NumEdit2->setNumber(-3);
    testing::WriteText(settings::WorkFilePath(season::Season::Fall), "work");

    EXPECT_TRUE(window_->close());
    ExpectStored("120", "-3");
    EXPECT_FALSE(WorkFilesExist());
    EXPECT_EQ(window_->SettingsFile, nullptr);
    EXPECT_TRUE(errors_.messages().empty());
}

// The destination picked is where the next start's destination list stands, until that folder is gone.
TEST_F(Closing, TheDestinationIsRememberedWhileItsFolderIsThere)
{
    const std::string picked = testing::PathIn(Root(), "picked");
    fs::create_directories(picked);
    window_->DirectoryListBox2->SetDirectory(picked);
    ASSERT_TRUE(window_->close());

    Open();
    EXPECT_EQ(window_->DirectoryListBox2->Directory(), picked);
    EXPECT_EQ(window_->BatchDestination(), picked);
    ASSERT_TRUE(window_->close());

    fs::remove(picked);
    Open();
    EXPECT_EQ(window_->DirectoryListBox2->Directory(), ProgramFolderShown()) << "a folder that is gone is forgotten";
    EXPECT_TRUE(errors_.messages().empty());
}

// A stored folder named in any characters is where the window starts, and what it stores again at close.
TEST_F(MainWindow, AStoredFolderNamedInAnyCharactersIsKept)
{
    const std::string folder = testing::PathIn(Root(), reinterpret_cast<const char *>(u8"\u6f22\u5b57 \u00e9/Texture"));
    fs::create_directories(platform::PathOf(folder));
    testing::WriteText(platform::PathOf(folder) / "010101s1.bmp", "x");
    StoreSettings("\"Texture\"=\"" + folder + "\"\n");

    TForm1 &window = Open();
    Show();
    EXPECT_EQ(window.DirectoryListBox1->Directory(), folder);
    EXPECT_EQ(window.FileListBox1->count(), 1);
    EXPECT_TRUE(window.close());
    const auto store = settings::OpenSettingsStore(platform::RegistryAccess::Read);
    EXPECT_EQ(settings::ReadTextureFolder(*store, ""), folder);
}

// The fields hold the stored numbers within their limits and store what they show, so a number the user leaves
// alone is the same at every start.
TEST_F(MainWindow, StoredNumbersStayAsTheFieldsShowThemOverManyStarts)
{
    StoreSettings("\"Winter\"=\"300\"\n\"Fall\"=\"-5\"\n");
    for (int start = 0; start < 3; ++start) {
        Open();
        Show();
        EXPECT_EQ(window_->NumEdit1->Text(), "255");
        EXPECT_EQ(window_->NumEdit2->Text(), "-5");
        EXPECT_TRUE(window_->close());
        window_.reset();
    }
    const auto store = settings::OpenSettingsStore(platform::RegistryAccess::Read);
    const season::SeasonNumbers stored = settings::ReadSeasonNumbers(*store);
    EXPECT_EQ(stored.Of(season::Season::Winter), 255);
    EXPECT_EQ(stored.Of(season::Season::Fall), -5);
}

// Ways the settings store cannot be written, each made before the window opens.
enum class Unstorable { LockIsAFolder, StoreIsAPipe, StoreIsAFolder, StoreIsADanglingLink, StoreTooLarge };

class ClosingWithoutAStore : public MainWindow, public ::testing::WithParamInterface<Unstorable> {};

// Every close would fail alike, so the window must not stay: it says once that the settings were not stored, and
// closes.
TEST_P(ClosingWithoutAStore, SaysTheSettingsWereNotStoredAndCloses)
{
    if (!testing::kHiveFilesHere)
        GTEST_SKIP() << "the settings are in the registry here";
    const fs::path store = testing::UserHivePath(folders_);
    fs::create_directories(store.parent_path());
    switch (GetParam()) {
    case Unstorable::LockIsAFolder:
        fs::create_directories(store.string() + ".lock");
        break;
    case Unstorable::StoreIsAPipe:
        if (!testing::MakeFifo(store))
            GTEST_SKIP() << "no named pipe can be made in a folder here";
        break;
    case Unstorable::StoreIsAFolder:
        fs::create_directories(store);
        break;
    case Unstorable::StoreIsADanglingLink:
        fs::create_symlink(testing::PathIn(Root(), "gone/user.reg"), store);
        break;
    case Unstorable::StoreTooLarge:
        testing::WriteText(store, "REGEDIT4\n");
        fs::resize_file(store, 16 * 1024 * 1024 + 1);
        break;
    }
    InstallHost();
    Open();
    Show();
    settings::PrepareWorkFolder();
    testing::WriteText(settings::WorkFilePath(season::Season::Winter), "work");

    EXPECT_TRUE(window_->close());
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(errors_.messages(),
              (std::vector<std::string>{"Failed to create key Rimefold. The settings were not stored"}));
    EXPECT_FALSE(fs::exists(settings::WorkFilePath(season::Season::Winter)));
}

void PrintTo(Unstorable store, std::ostream *out)
{
    constexpr const char *kNames[] = {"LockIsAFolder", "StoreIsAPipe", "StoreIsAFolder", "StoreIsADanglingLink",
                                      "StoreTooLarge"};
    *out << kNames[static_cast<int>(store)];
}

std::string UnstorableName(const ::testing::TestParamInfo<Unstorable> &info)
{
    return ::testing::PrintToString(info.param);
}

INSTANTIATE_TEST_SUITE_P(Stores, ClosingWithoutAStore,
                         ::testing::Values(Unstorable::LockIsAFolder, Unstorable::StoreIsAPipe,
                                           Unstorable::StoreIsAFolder, Unstorable::StoreIsADanglingLink,
                                           Unstorable::StoreTooLarge),
                         UnstorableName);

// Where the layout puts each control, in its parent's coordinates, and its text.
struct Placement {
    const char *name;
    const char *parent;
    QRect geometry;
    const char *text = "";
};

TEST_F(MainWindow, EveryControlSitsWhereTheLayoutPutsIt)
{
    TForm1 &window = Open();
    const Placement placements[] = {
        {"Image1", "TForm1", {400, 296, 256, 256}},
        {"Image2", "TForm1", {136, 32, 256, 256}},
        {"Image3", "TForm1", {400, 32, 256, 256}},
        {"NumEdit1", "TForm1", {136, 296, 65, 21}},
        {"UpDown1", "TForm1", {201, 296, 15, 21}},
        {"Button3", "TForm1", {136, 8, 257, 25}, "Convert All Standard Textures to Winter"},
        {"Button5", "TForm1", {400, 8, 257, 25}, "Convert All Standard Textures to Fall"},
        {"NumEdit2", "TForm1", {136, 328, 65, 21}},
        {"UpDown2", "TForm1", {201, 328, 15, 21}},
        {"DriveComboBox1", "TForm1", {8, 8, 121, 19}},
        {"DirectoryListBox1", "TForm1", {8, 32, 121, 105}},
        {"FileListBox1", "TForm1", {8, 144, 121, 401}},
        {"View", "TForm1", {136, 360, 81, 25}, "Refresh"},
        {"GroupBox1", "TForm1", {232, 368, 161, 185}},
        {"DriveComboBox2", "GroupBox1", {24, 22, 121, 19}},
        {"DirectoryListBox2", "GroupBox1", {24, 48, 121, 121}},
        {"StatusLine", "TForm1", {0, 560, 663, 20}},
    };
    for (const Placement &placement : placements) {
        const auto *control = window.findChild<QWidget *>(placement.name);
        ASSERT_NE(control, nullptr) << placement.name;
        EXPECT_EQ(control->parentWidget()->objectName().toStdString(), placement.parent) << placement.name;
        EXPECT_EQ(control->geometry(), placement.geometry) << placement.name;
        if (const auto *button = qobject_cast<const QPushButton *>(control)) {
            EXPECT_EQ(button->text().toStdString(), placement.text);
        }
    }
    EXPECT_EQ(window.windowTitle(), "Hoarvale for CFS 1.1");
    EXPECT_EQ(window.size(), QSize(663, 580)) << "the layout's 560, and the status line below it";
    EXPECT_EQ(window.minimumSize(), window.size()) << "never smaller than its layout";
    EXPECT_EQ(window.GroupBox1->title(), "Destination Folder");
    EXPECT_EQ(window.windowIcon().actualSize(QSize(32, 32)), QSize(32, 32));

    // Labels are sized to their text at their stored place.
    for (QLabel *label : {window.Label1, window.Label2}) {
        EXPECT_EQ(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
        EXPECT_LE(label->x() + label->width(), 400) << "clear of the source preview";
    }
    EXPECT_EQ(window.Label1->pos(), QPoint(224, 300));
    EXPECT_EQ(window.Label1->text(), "Snow Setting for Winter");
    EXPECT_EQ(window.Label2->pos(), QPoint(224, 332));
    EXPECT_EQ(window.Label2->text(), "Adjustment for Fall");

    // The mask is the one the command line lists summer textures by.
    EXPECT_EQ(window.FileListBox1->Mask(), season::kSummerMask);
    EXPECT_EQ(window.DirectoryListBox1->FileList(), window.FileListBox1);
    EXPECT_EQ(window.NumEdit1->Max(), 255);
    EXPECT_EQ(window.NumEdit2->Max(), 25);
    EXPECT_EQ(window.save->DefaultExt(), "bmp");
    EXPECT_EQ(window.save->Filter(), "Windows Bitmap|*.bmp");
    EXPECT_TRUE(window.save->Options().testFlag(platform::TSaveDialog::ofOverwritePrompt));
}

TEST_F(MainWindow, TabbingVisitsTheFieldsButtonsBoxesAndListsInTheirOrder)
{
    TForm1 &window = Open();
    std::vector<std::string> order;
    for (QWidget *next = window.nextInFocusChain(); next != &window; next = next->nextInFocusChain()) {
        if (window.isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus))
            order.push_back(next->objectName().toStdString());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"NumEdit1", "Button3", "Button5", "NumEdit2", "DriveComboBox1",
                                               "DirectoryListBox1", "FileListBox1", "View", "DriveComboBox2",
                                               "DirectoryListBox2"}));
}

// What a screen reader hears of each control: its name, what kind of control it is and, where the name is not enough,
// a description. The window's own accessible tree holds every one of them.
TEST_F(MainWindow, ScreenReadersHearEveryControlByNameAndRole)
{
    struct Heard {
        const char *control;
        const char *name;
        QAccessible::Role role;
        bool described = false;
    };
    const Heard heard[] = {
        {"Image1", "Summer texture", QAccessible::Graphic, true},
        {"Image2", "Winter result", QAccessible::Graphic, true},
        {"Image3", "Fall result", QAccessible::Graphic, true},
        {"NumEdit1", "Snow setting for winter", QAccessible::EditableText, true},
        {"NumEdit2", "Adjustment for fall", QAccessible::EditableText, true},
        {"Button3", "Convert All Standard Textures to Winter", QAccessible::Button, true},
        {"Button5", "Convert All Standard Textures to Fall", QAccessible::Button, true},
        {"View", "Refresh", QAccessible::Button, true},
        {"DriveComboBox1", "Texture drive", QAccessible::ComboBox},
        {"DirectoryListBox1", "Texture folder", QAccessible::List},
        {"FileListBox1", "Summer textures", QAccessible::List, true},
        {"GroupBox1", "Destination Folder", QAccessible::Grouping},
        {"DriveComboBox2", "Destination drive", QAccessible::ComboBox},
        {"DirectoryListBox2", "Destination folder", QAccessible::List, true},
    };
    TForm1 &window = Open();
    std::vector<std::string> inTree;
    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(&window);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->text(QAccessible::Name).toStdString(), "Hoarvale for CFS 1.1");
    for (int i = 0; i < tree->childCount(); ++i)
        inTree.push_back(tree->child(i)->text(QAccessible::Name).toStdString());

    for (const Heard &expected : heard) {
        SCOPED_TRACE(expected.control);
        auto *control = window.findChild<QWidget *>(expected.control);
        ASSERT_NE(control, nullptr);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), expected.role);
        EXPECT_EQ(accessible->text(QAccessible::Description).isEmpty(), !expected.described);
        // Qt on Linux announces a drop-down box by its entry (the drive) and its name only on Windows, so there the
        // name is checked as set.
        if (expected.role == QAccessible::ComboBox) {
            EXPECT_EQ(control->accessibleName().toStdString(), expected.name);
            continue;
        }
        EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), expected.name);
        if (control->parentWidget() == &window) {
            EXPECT_NE(std::find(inTree.begin(), inTree.end(), expected.name), inTree.end()) << "in the window's tree";
        }
    }

    // Each spinner says which field it steps, and its arrows which way.
    for (const auto &[spinner, name] : {std::pair{window.UpDown1, "Snow setting for winter, up or down"},
                                        std::pair{window.UpDown2, "Adjustment for fall, up or down"}}) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(spinner);
        EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), name);
        std::vector<std::string> arrows;
        for (int i = 0; i < accessible->childCount(); ++i)
            arrows.push_back(accessible->child(i)->text(QAccessible::Name).toStdString());
        EXPECT_EQ(arrows, (std::vector<std::string>{"Up", "Down"})) << name;
    }

    // The numeric fields give their number as their value, as typed or as set at start-up.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window.NumEdit1)->text(QAccessible::Value).toStdString(), "70");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window.NumEdit2)->text(QAccessible::Value).toStdString(), "12");
}

}  // namespace
}  // namespace hoarvale::app
