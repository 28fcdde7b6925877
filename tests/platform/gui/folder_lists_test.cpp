/*
 * Runs a drive box, a folder list and a file list, linked to one another, against a temporary
 * folder tree. A folder change moves the process's working directory and makes the file list read
 * again with nothing selected, while choosing a file by path can move the folder list in turn. The
 * fixture logs the file name at each notification and counts folder changes, so the tests check
 * the order of effects as well as the final state. The file list reads nothing until its window is
 * shown, so most tests call ShowAt first, which also clears the logs.
 */
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/exceptions.h"
#include "platform/files/folders.h"
#include "platform/gui/directory_list_box.h"
#include "platform/gui/drive_combo_box.h"
#include "platform/gui/file_list_box.h"
#include "support/expected_texts.h"
#include "support/native_paths.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace hoarvale::platform {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// A drive box, a folder list and a file list linked as the window links them, over a folder tree made in code:
//   textures/  010101s1.bmp 010102S1.BMP 010101w1.bmp .010103s1.bmp 010104t1.bmp notes.txt
//   textures/sub/  010201s1.bmp
//   empty/
// The working directory is restored afterwards, since the folder list moves it.
class FolderLists : public ::testing::Test {
protected:
    // Member initialisers have already run here: start_ holds the original working directory and
    // the three lists exist. The mask lets through 010101s1.bmp and 010102S1.BMP, since letter
    // case does not count. It rejects the names with 'w' or 't' where it wants 's', the one
    // starting with a dot, and notes.txt.
    FolderLists()
    {
        fs::create_directories(At("textures/sub"));
        for (const char *name :
             {"010101s1.bmp", "010102S1.BMP", "010101w1.bmp", ".010103s1.bmp", "010104t1.bmp", "notes.txt"})
            testing::WriteText(At(std::string("textures/") + name), "x");
        testing::WriteText(At("textures/sub/010201s1.bmp"), "x");
        fs::create_directories(At("empty"));
        window_.resize(400, 450);
        drives_->setGeometry(0, 0, 200, 20);
        folders_->setGeometry(0, 30, 200, 400);
        files_->setGeometry(200, 30, 200, 400);
        drives_->setDirList(folders_);
        folders_->setFileList(files_);
        files_->SetMask("0?0?0?s?.bmp");
        // Takes the name at the moment of the call, so an empty string in the log means that
        // nothing was selected just then.
        files_->OnChange = [this](QObject *) { notified_.push_back(files_->FileName()); };
        folders_->OnChange = [this](QObject *) { ++folderChanges_; };
    }
    // The body runs before the members are destroyed, so the process has left the tree by the time
    // temp_ goes. Windows does not remove a folder that is a process's working directory.
    ~FolderLists() override { SetCurrentDir(start_); }

    // Resolves links in the temporary path, because the tests compare these strings with the
    // working directory as the system reports it.
    std::string Root() const { return fs::canonical(temp_.path()).string(); }
    std::string At(const std::string &relative) const { return testing::PathIn(Root(), relative); }
    std::string Textures() const { return At("textures"); }
    Names Entries() const
    {
        Names names;
        for (int i = 0; i < files_->count(); ++i)
            names.push_back(files_->item(i)->text().toStdString());
        return names;
    }
    // The logs are cleared last because showing the window makes the file list read and notify,
    // which would otherwise count against the test.
    void ShowAt(const std::string &folder)
    {
        folders_->SetDirectory(folder);
        window_.show();
        notified_.clear();
        folderChanges_ = 0;
    }
    // The row must exist. An item's rectangle is in viewport coordinates, so the click has to go
    // to the viewport rather than to the list itself.
    void Click(int row)
    {
        const QRect area = files_->visualItemRect(files_->item(row));
        QTest::mouseClick(files_->viewport(), Qt::LeftButton, Qt::NoModifier, area.center());
    }

    // The order of declaration matters: start_ is read before anything can change the working
    // directory, and window_ must exist before the lists that take it as parent.
    const std::string start_ = GetCurrentDir();
    testing::TempDir temp_;
    QWidget window_;
    TDriveComboBox *drives_ = new TDriveComboBox(&window_);
    TDirectoryListBox *folders_ = new TDirectoryListBox(&window_);
    TFileListBox *files_ = new TFileListBox(&window_);
    Names notified_;  // FileName at each OnChange of the file list.
    int folderChanges_ = 0;
};

// The window stays hidden at first, so the folder, the working directory and the file list's own
// directory move while its entries stay empty. Showing the window then makes up for the reading
// with a single notification.
TEST_F(FolderLists, StartAtTheWorkingDirectoryAndReadFilesOnlyOnceShown)
{
    EXPECT_EQ(folders_->Directory(), start_);
    EXPECT_EQ(files_->Directory(), start_);

    folders_->SetDirectory(At("textures/"));
    EXPECT_EQ(folders_->Directory(), Textures()) << "the system's form, without the trailing delimiter";
    EXPECT_EQ(GetCurrentDir(), Textures());
    EXPECT_EQ(files_->Directory(), Textures());
    EXPECT_EQ(folderChanges_, 1);
    EXPECT_EQ(files_->count(), 0) << "without its window the list reads nothing";
    EXPECT_TRUE(notified_.empty());

    window_.show();
    EXPECT_EQ(Entries(), (Names{"010101s1.bmp", "010102S1.BMP"}));
    EXPECT_EQ(notified_, (Names{""})) << "one notification, nothing selected";
}

TEST_F(FolderLists, SettingTheDirectoryToNothingOrTheSameFolderChangesNothing)
{
    ShowAt(Textures());
    folders_->SetDirectory("");
    folders_->SetDirectory(Textures());
    EXPECT_EQ(folderChanges_, 0);
    EXPECT_TRUE(notified_.empty());
}

// One target is missing and the other is a file, not a folder. Both must fail before the list, the
// working directory or the handlers are touched.
TEST_F(FolderLists, AFolderThatCannotBeEnteredRaisesAndChangesNothing)
{
    ShowAt(Textures());
    EXPECT_THROW(folders_->SetDirectory(At("absent")), EInOutError);
    EXPECT_THROW(folders_->SetDirectory(At("textures/notes.txt")), EInOutError);
    EXPECT_EQ(folders_->Directory(), Textures());
    EXPECT_EQ(GetCurrentDir(), Textures());
    EXPECT_EQ(folderChanges_, 0);
    EXPECT_TRUE(notified_.empty());
}

TEST_F(FolderLists, NavigationRereadsWithNothingSelectedAndNotifies)
{
    ShowAt(Textures());
    // Gives the file list a selection, so that the empty name logged after the move shows it was
    // dropped.
    Click(0);
    folders_->SetDirectory(At("empty"));
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(notified_, (Names{At("textures/010101s1.bmp"), ""}));

    // A double click on an entry of the chain, or Enter on a subfolder, opens it.
    const QRect rootRow = folders_->visualItemRect(folders_->item(folders_->count() - 2));
    // The folder empty has no subfolders, so it is itself the last row, and the row at count() - 2
    // is its parent, Root().
    QTest::mouseDClick(folders_->viewport(), Qt::LeftButton, Qt::NoModifier, rootRow.center());
    EXPECT_EQ(folders_->Directory(), Root());
    const auto row = folders_->findItems("textures", Qt::MatchExactly);
    // Has to stop the test on a failed search, because first() may not be called on an empty list.
    ASSERT_EQ(row.size(), 1);
    folders_->setCurrentItem(row.first());
    QTest::keyClick(folders_, Qt::Key_Return);
    EXPECT_EQ(folders_->Directory(), Textures());
    EXPECT_EQ(Entries().size(), 2U);
}

// The second click on row 1 changes nothing and is not logged. Row 0 follows, and the Down key
// moves from there back to row 1, which makes three entries in the log.
TEST_F(FolderLists, UserSelectionNotifiesOnlyForANewEntry)
{
    ShowAt(Textures());
    Click(1);
    Click(1);
    Click(0);
    files_->setFocus();
    QTest::keyClick(files_, Qt::Key_Down);
    EXPECT_EQ(notified_,
              (Names{At("textures/010102S1.BMP"), At("textures/010101s1.bmp"), At("textures/010102S1.BMP")}));
}

// The user can move the selection but never empty it: no click, key or blank space below the entries takes it away.
TEST_F(FolderLists, UserCannotEmptyTheSelection)
{
    // The attempts run in turn on the same selection, so each one starts from what the one before
    // it left. The log is compared after the last of them and must hold just the notification of
    // the click that made the selection.
    const struct {
        const char *name;
        std::function<void(TFileListBox *)> act;
    } attempts[] = {
        {"ControlClickOnTheSelectedEntry",
         [](TFileListBox *files) {
             const QRect area = files->visualItemRect(files->item(1));
             QTest::mouseClick(files->viewport(), Qt::LeftButton, Qt::ControlModifier, area.center());
         }},
        {"ControlSpace",
         [](TFileListBox *files) {
             files->setFocus();
             QTest::keyClick(files, Qt::Key_Space, Qt::ControlModifier);
         }},
        {"ClickBelowTheEntries",
         [](TFileListBox *files) {
             // Two entries fill only the top of a list 400 pixels high, so a point 5 pixels from
             // its bottom edge lies on blank space.
             QTest::mouseClick(files->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, files->height() - 5));
         }},
    };
    ShowAt(Textures());
    Click(1);
    for (const auto &attempt : attempts) {
        SCOPED_TRACE(attempt.name);
        attempt.act(files_);
        EXPECT_EQ(files_->ItemIndex(), 1);
        EXPECT_EQ(files_->FileName(), At("textures/010102S1.BMP"));
    }
    EXPECT_EQ(notified_, Names{At("textures/010102S1.BMP")});
}

// Names are matched without regard to letter case, even where the file system distinguishes it.
// The second path differs from the first only in the case of its letters and finds the entry
// already selected, and an empty path is ignored, so neither notifies.
TEST_F(FolderLists, SelectionByPathSelectsAndNotifiesOnceForANewName)
{
    ShowAt(Textures());
    files_->SetFileName(At("textures/010102s1.bmp"));
    EXPECT_EQ(files_->FileName(), At("textures/010102S1.BMP")) << "the entry's own spelling";
    files_->SetFileName(At("textures/010102S1.bmp"));
    files_->SetFileName("");
    EXPECT_EQ(notified_, (Names{At("textures/010102S1.BMP")}));
}

// The empty name in the log comes from reading the new folder. The selection can follow only after
// that, because the entry does not exist in the list before.
TEST_F(FolderLists, SelectionByPathInAnotherFolderMovesTheFolderListFirst)
{
    ShowAt(Textures());
    files_->SetFileName(At("textures/sub/010201s1.bmp"));
    EXPECT_EQ(folders_->Directory(), At("textures/sub"));
    EXPECT_EQ(GetCurrentDir(), At("textures/sub"));
    EXPECT_EQ(notified_, (Names{"", At("textures/sub/010201s1.bmp")}));
}

// The mask wants 's' as the seventh character and this name has 't'. The mask takes the spelling
// that was asked for, while the entry and FileName keep the file's own. Two notifications with
// nothing selected come before the one for the selection.
TEST_F(FolderLists, SelectionByPathOfAHiddenNameNarrowsTheMaskToIt)
{
    ShowAt(Textures());
    files_->SetFileName(At("textures/010104T1.bmp"));
    EXPECT_EQ(files_->Mask(), "010104T1.bmp");
    EXPECT_EQ(Entries(), (Names{"010104t1.bmp"}));
    EXPECT_EQ(files_->FileName(), At("textures/010104t1.bmp"));
    EXPECT_EQ(notified_, (Names{"", "", At("textures/010104t1.bmp")}));

    folders_->SetDirectory(At("textures/sub"));
    EXPECT_TRUE(Entries().empty()) << "the narrowed mask stays";
}

// A name that the mask's own characters could read as several masks or as wildcards selects exactly its file, and
// the narrowed list shows only files of that name.
TEST_F(FolderLists, SelectionByPathOfANameWithMaskCharactersSelectsExactlyThatFile)
{
    // The extra files are decoys: "x;y.bmp" read as two masks would also show y.bmp, and
    // "[ab].bmp" read as a set would show a.bmp.
    std::vector<std::pair<std::string, Names>> cases{{"x;y.bmp", {"x;y.bmp"}}, {"[ab].bmp", {"[ab].bmp"}}};
    Names files{"x;y.bmp", "x.bmp", "y.bmp", "[ab].bmp", "a.bmp", "ab.bmp"};
#ifndef _WIN32
    // Windows allows no wildcard in a name.
    cases.insert(cases.end(), {{"a*.bmp", {"a*.bmp"}}, {"a?.bmp", {"a?.bmp"}}});
    // Read as wildcards, these two names would show ab.bmp as well.
    files.insert(files.end(), {"a*.bmp", "a?.bmp"});
#endif
    for (const std::string &name : files)
        testing::WriteText(At("empty/" + name), "x");
    ShowAt(Textures());
    // Later rounds start with the mask still narrowed to the previous name, so they also show that
    // a narrowed mask can be replaced.
    for (const auto &[name, entries] : cases) {
        SCOPED_TRACE(name);
        files_->SetFileName(At("empty/" + name));
        EXPECT_EQ(files_->FileName(), At("empty/" + name));
        EXPECT_EQ(Entries(), entries);
    }
}

// Folders are compared as the file system compares them: here, a folder whose name differs only in letter case is
// another folder, and its file is the one selected.
TEST_F(FolderLists, SelectionByPathInAFolderSpelledInAnotherCase)
{
    fs::create_directories(At("case/t"));
    testing::WriteText(At("case/t/010101s1.bmp"), "x");
    // Only case/t exists at this point. If case/T is found too, the file system ignores letter
    // case and both spellings are one folder, so the last checks then expect the list to stay at
    // case/T.
    const bool twoFolders = !fs::exists(At("case/T"));
    if (twoFolders) {
        fs::create_directories(At("case/T"));
        testing::WriteText(At("case/T/010101s1.bmp"), "x");
    }
    ShowAt(At("case/T"));
    files_->SetFileName(At("case/T/010101s1.bmp"));
    files_->SetFileName(At("case/t/010101s1.bmp"));
    EXPECT_EQ(folders_->Directory(), twoFolders ? At("case/t") : At("case/T"));
    EXPECT_EQ(files_->FileName(), twoFolders ? At("case/t/010101s1.bmp") : At("case/T/010101s1.bmp"));
}

// The missing file lies in another folder that does exist. Checking the folder list and the mask
// shows that neither was changed on the way to the failure.
TEST_F(FolderLists, SelectionByPathOfNothingRaisesBeforeAnythingChanges)
{
    ShowAt(Textures());
    EXPECT_THROW(files_->SetFileName(At("empty/absent.bmp")), EFOpenError);
    EXPECT_EQ(folders_->Directory(), Textures());
    EXPECT_EQ(files_->Mask(), "0?0?0?s?.bmp");
    EXPECT_TRUE(notified_.empty());
}

// The handler runs inside SetFileName, so its exception comes out of that call and the caller can
// tell that the selection failed.
TEST_F(FolderLists, AnErrorInTheHandlerReachesWhoeverSelectedByPath)
{
    ShowAt(Textures());
    files_->OnChange = [](QObject *) { throw EInvalidGraphic(testing::kNotAValidBitmap); };
    EXPECT_THROW(files_->SetFileName(At("textures/010101s1.bmp")), EInvalidGraphic);
}

// The folder textures/sub belongs to the drive Textures() even though, where there is a single
// root, it lies below that too. Going to empty and back returns to textures/sub, not to the
// drive's top folder.
TEST_F(FolderLists, DriveBoxGoesToEachDrivesLastFolderAndFollowsTheList)
{
    drives_->SetDrives({testing::NativePath("/"), Textures(), At("empty")});
    ShowAt(At("textures/sub"));
    EXPECT_EQ(drives_->Drive(), Textures());

    drives_->SetDrive(At("empty"));
    EXPECT_EQ(folders_->Directory(), At("empty"));
    drives_->SetDrive(Textures());
    EXPECT_EQ(folders_->Directory(), At("textures/sub")) << "the folder last shown on that drive";

    // Removed while the list is elsewhere, so the failure comes from entering the folder. The box
    // must then go back to the drive the list still shows.
    fs::remove_all(At("empty"));
    EXPECT_THROW(drives_->SetDrive(At("empty")), EInOutError);
    EXPECT_EQ(drives_->Drive(), Textures()) << "the box shows the list's drive again";
}

}  // namespace
}  // namespace hoarvale::platform
