/*
 * Lists drives and remembers a current folder for each one visited. A user's choice runs through
 * SetDrive to the folder list, whose SetDirectory calls Follow back to record where it arrived.
 * Rows and drives_ share their indexes, so both must be replaced together.
 */
#include "platform/gui/drive_combo_box.h"

#include <QFile>
#include <QSignalBlocker>
#include <algorithm>

#include "platform/files/folders.h"
#include "platform/gui/directory_list_box.h"

namespace hoarvale::platform {

TDriveComboBox::TDriveComboBox(QWidget *owner) : QComboBox(owner)
{
    SetDrives(ListDrives());
    Follow(GetCurrentDir());
    // Qt emits activated for choices by the user, not for setCurrentIndex, so showing a drive from
    // code does not start another move.
    connect(this, &QComboBox::activated, this,
            [this](int index) { Dispatch([this, index] { SetDrive(drives_.at(static_cast<std::size_t>(index))); }); });
}

std::string TDriveComboBox::Drive() const
{
    const int index = currentIndex();
    return index < 0 ? std::string() : drives_[static_cast<std::size_t>(index)];
}

void TDriveComboBox::SetDrive(const std::string &drive)
{
    const auto remembered = currentFolders_.find(drive);
    // A copy, because the move calls Follow, which writes to currentFolders_.
    const std::string folder = remembered != currentFolders_.end() ? remembered->second : drive;
    ShowDrive(drive);
    if (dirList_ == nullptr)
        return;
    try {
        dirList_->SetDirectory(folder);
    } catch (...) {
        // ShowDrive has already switched the box, so a failed move has to switch it back.
        Follow(dirList_->Directory());
        throw;
    }
}

void TDriveComboBox::SetDrives(const std::vector<std::string> &drives)
{
    // Must come before drives_ is replaced: Drive() looks up the current row in the old vector.
    const std::string shown = Drive();
    drives_ = drives;
    // Clearing and refilling a combo box changes its current index, which would otherwise be
    // signalled as a change of drive.
    const QSignalBlocker quiet(this);
    clear();
    for (const std::string &drive : drives_)
        addItem(QFile::decodeName(drive.c_str()));
    ShowDrive(shown);
}

void TDriveComboBox::setDirList(TDirectoryListBox *dirList)
{
    if (dirList_ != nullptr)
        dirList_->driveCombo_ = nullptr;
    dirList_ = dirList;
    if (dirList_ != nullptr) {
        dirList_->driveCombo_ = this;
        Follow(dirList_->Directory());
    }
}

void TDriveComboBox::setDirList(const QString &name)
{
    dirListName_ = name;
}

QString TDriveComboBox::DirListName() const
{
    return dirList_ != nullptr ? dirList_->objectName() : dirListName_;
}

void TDriveComboBox::Loaded()
{
    if (!dirListName_.isEmpty())
        setDirList(window()->findChild<TDirectoryListBox *>(dirListName_));
}

void TDriveComboBox::Follow(const std::string &folder)
{
    const std::optional<std::string> drive = DriveOf(folder, drives_);
    // A folder on no listed drive leaves the shown drive and the remembered folders alone.
    if (!drive)
        return;
    currentFolders_[*drive] = folder;
    ShowDrive(*drive);
}

void TDriveComboBox::ShowDrive(const std::string &drive)
{
    const auto found = std::find(drives_.begin(), drives_.end(), drive);
    const QSignalBlocker quiet(this);
    setCurrentIndex(found == drives_.end() ? -1 : static_cast<int>(found - drives_.begin()));
}

}  // namespace hoarvale::platform
