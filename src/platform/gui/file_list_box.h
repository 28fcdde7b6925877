#pragma once

#include <QListWidget>
#include <string>
#include <vector>

#include "platform/gui/component.h"

namespace hoarvale::platform {

class TDirectoryListBox;

// The files of one folder that match a mask, sorted, hidden files left out, at most one selected. It reads its
// folder only once it has its window (its first showing); before that it takes folders and masks without reading.
// OnChange comes after every re-reading (nothing selected), when the user selects an entry other than the one
// selected at the previous notification, and when a selection by path changes the selected name.
class TFileListBox : public QListWidget, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Mask READ MaskText WRITE setMask)
    Q_PROPERTY(bool ExtendedSelect READ ExtendedSelect WRITE setExtendedSelect)
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE setItemHeight)

public:
    explicit TFileListBox(QWidget *owner);

    const std::string &Directory() const { return directory_; }
    // A folder equal to the current one (compared without regard to case) changes nothing; another one is taken
    // and, once the list has its window, read.
    void SetDirectory(const std::string &folder);

    const std::string &Mask() const { return mask_; }
    void SetMask(const std::string &mask);
    QString MaskText() const;
    void setMask(const QString &mask);

    // The folder, a delimiter unless the folder ends in one, and the selected entry; empty when none is selected.
    std::string FileName() const;
    // Selects a file by its full path: moves the folder list (or this list) to the file's folder, selects the entry
    // of that name and, when the mask hides it, narrows the mask to that name. Nothing happens for an empty path
    // or the file already selected; a path that names no file raises EFOpenError before anything changes.
    void SetFileName(const std::string &path);

    // The selected row, or -1.
    int ItemIndex() const;

    bool ExtendedSelect() const { return false; }
    // Only single selection exists here; the setting is kept for stored layouts.
    void setExtendedSelect(bool) {}

    int ItemHeight() const { return itemHeight_; }
    void setItemHeight(int height);

    TNotifyEvent OnChange;
    TNotifyEvent *Event(std::string_view name) override;

protected:
    void showEvent(QShowEvent *event) override;
    // The user moves the selection but never takes it away: a single-selection list box empties only by a new read.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;

private:
    friend class TDirectoryListBox;

    // Lists the folder's matching files with nothing selected and raises OnChange; only with a window.
    void ReadFileNames();
    // Selects the entry of that name, in its own spelling if listed, else the first in any case; or none. Without a
    // notification.
    void SelectName(const std::string &name);
    void UserSelected();

    std::string directory_;
    std::string mask_ = "*";
    bool maskIsName_ = false;  // Narrowed to one name by a selection by path: matched as it is, without wildcards.
    std::vector<std::string> names_;
    TDirectoryListBox *dirList_ = nullptr;
    int itemHeight_ = 13;
    int notifiedIndex_ = -1;
    bool hasWindow_ = false;
    bool selectingInCode_ = false;
};

}  // namespace hoarvale::platform
