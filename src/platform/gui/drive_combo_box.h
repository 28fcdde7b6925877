#pragma once

#include <QComboBox>
#include <map>
#include <string>
#include <vector>

#include "platform/gui/component.h"

namespace hoarvale::platform {

class TDirectoryListBox;

// The drives of the system in a drop-down list. Choosing one moves the linked folder list to that drive's current
// folder: the folder last shown on it, at first its root. The box follows the folder list wherever it moves.
class TDriveComboBox : public QComboBox, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString DirList READ DirListName WRITE setDirList)

public:
    explicit TDriveComboBox(QWidget *owner);

    // The drive shown, in the form ListDrives gives it.
    std::string Drive() const;
    // Shows another drive and moves the folder list to its current folder; raises EInOutError and shows the drive
    // of the folder list again when that folder cannot be entered.
    void SetDrive(const std::string &drive);

    // Replaces the drives listed, as when volumes come and go.
    void SetDrives(const std::vector<std::string> &drives);

    void setDirList(TDirectoryListBox *dirList);
    // The folder list of that name in this window, as a stored layout names it; linked once the layout is loaded.
    void setDirList(const QString &name);
    QString DirListName() const;

    void Loaded() override;

private:
    friend class TDirectoryListBox;

    // Shows the drive of a folder the list moved to and remembers the folder as that drive's current one.
    void Follow(const std::string &folder);
    void ShowDrive(const std::string &drive);

    std::vector<std::string> drives_;
    std::map<std::string, std::string> currentFolders_;
    QString dirListName_;
    TDirectoryListBox *dirList_ = nullptr;
};

}  // namespace hoarvale::platform
