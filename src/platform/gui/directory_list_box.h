#pragma once

#include <QListWidget>
#include <string>
#include <vector>

#include "platform/gui/component.h"

namespace hoarvale::platform {

class TDriveComboBox;
class TFileListBox;

// A folder list: the chain of folders from the root down to the open one, then the open folder's subfolders. Its
// Directory starts as the working directory, and every move makes the new folder the working directory. A double
// click or Enter on an entry opens that folder.
class TDirectoryListBox : public QListWidget, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString FileList READ FileListName WRITE setFileList)
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE setItemHeight)

public:
    explicit TDirectoryListBox(QWidget *owner);

    // The open folder as the system names the working directory: no trailing delimiter except for a root.
    const std::string &Directory() const { return directory_; }
    // Nothing happens for an empty text or the folder already shown. Otherwise the list enters the folder (raising
    // EInOutError and changing nothing when it cannot), the drive box follows, the list rebuilds, hands the folder
    // to its file list and raises OnChange.
    void SetDirectory(const std::string &folder);

    TFileListBox *FileList() const { return fileList_; }
    void setFileList(TFileListBox *fileList);
    // The file list of that name in this window, as a stored layout names it; linked once the layout is loaded.
    void setFileList(const QString &name);
    QString FileListName() const;

    int ItemHeight() const { return itemHeight_; }
    void setItemHeight(int height);

    // Opens the folder of an entry, as a double click on it does.
    void OpenEntry(int row);

    TNotifyEvent OnChange;
    TNotifyEvent *Event(std::string_view name) override;
    void Loaded() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    friend class TDriveComboBox;

    void Rebuild();

    std::string directory_;
    std::vector<std::string> entryFolders_;
    QString fileListName_;
    TFileListBox *fileList_ = nullptr;
    TDriveComboBox *driveCombo_ = nullptr;
    int itemHeight_ = 16;
};

}  // namespace hoarvale::platform
