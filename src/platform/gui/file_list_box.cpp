/*
 * Keeps the list's rows in step with names_, the matching names of one folder, so a selected row
 * is also an index into names_. Changes of folder or mask lead to ReadFileNames, which does
 * nothing until the first showing sets hasWindow_, then refills both and raises OnChange. Two
 * members keep notifications apart from mere selection changes: selectingInCode_ silences Qt's
 * signal while code fills or selects, and notifiedIndex_ holds the row last reported.
 */
#include "platform/gui/file_list_box.h"

#include <QFile>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <algorithm>
#include <filesystem>

#include "platform/base/exceptions.h"
#include "platform/base/file_fault.h"
#include "platform/base/native_path.h"
#include "platform/base/paths.h"
#include "platform/base/sysutils.h"
#include "platform/files/file_masks.h"
#include "platform/files/folders.h"
#include "platform/gui/directory_list_box.h"

namespace hoarvale::platform {

namespace {

// Whether the path names a file, its name compared without regard to case as the lists compare names.
bool NamesAFile(const std::string &path)
{
    return FolderFiles(ExtractFileDir(path)).Find(ExtractFileName(path)).has_value();
}

}  // namespace

TFileListBox::TFileListBox(QWidget *owner) : QListWidget(owner), directory_(GetCurrentDir())
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        // Qt emits this signal inside the call that changes the selection, so a flag held for the
        // length of that call tells code from user.
        if (!selectingInCode_)
            Dispatch([this] { UserSelected(); });
    });
}

QItemSelectionModel::SelectionFlags TFileListBox::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
    // A click below the last row brings an invalid index, and Ctrl+click on the selected row a
    // Deselect; either would empty the selection.
    if (!index.isValid() || command.testAnyFlag(QItemSelectionModel::Deselect) ||
        command.testFlag(QItemSelectionModel::Toggle))
        return QItemSelectionModel::NoUpdate;
    return command;
}

void TFileListBox::SetDirectory(const std::string &folder)
{
    if (SameFolder(folder, directory_))
        return;
    directory_ = folder;
    ReadFileNames();
}

void TFileListBox::SetMask(const std::string &mask)
{
    mask_ = mask;
    // A mask set here is a pattern again, even after SetFileName narrowed the list to one name.
    maskIsName_ = false;
    ReadFileNames();
}

QString TFileListBox::MaskText() const
{
    return QFile::decodeName(mask_.c_str());
}

void TFileListBox::setMask(const QString &mask)
{
    SetMask(QFile::encodeName(mask).toStdString());
}

std::string TFileListBox::FileName() const
{
    const int index = ItemIndex();
    if (index < 0)
        return {};
    return JoinPath(directory_, names_[static_cast<std::size_t>(index)]);
}

void TFileListBox::SetFileName(const std::string &path)
{
    if (path.empty() || SameFilePath(path, FileName()))
        return;
    // The check looks in the folder, not in names_, so a file that the mask hides still counts.
    if (!NamesAFile(path))
        throw EFOpenError(CannotOpenFileMessage(path));

    // The folder list ignores an empty folder by itself; this list's own SetDirectory does not,
    // hence the test in the second branch.
    const std::string folder = ExtractFileDir(path);
    if (dirList_ != nullptr)
        dirList_->SetDirectory(folder);
    else if (!folder.empty())
        SetDirectory(folder);

    const std::string name = ExtractFileName(path);
    const int selected = ItemIndex();
    if (selected < 0 || !SameText(name, names_[static_cast<std::size_t>(selected)])) {
        SelectName(name);
        RaiseEvent(OnChange, this, EventErrors::ToTheCaller);
    }
    // With mask *.txt and a path ending in b.png, the first SelectName finds nothing and the index
    // stays -1. The mask then becomes b.png, ReadFileNames lists that file with nothing selected,
    // and the second SelectName picks it.
    if (ItemIndex() < 0) {
        // The mask narrows to the name itself: a ';' in it separates no masks, and '*' or '?' widen nothing.
        mask_ = name;
        maskIsName_ = true;
        ReadFileNames();
        SelectName(name);
        RaiseEvent(OnChange, this, EventErrors::ToTheCaller);
    }
}

int TFileListBox::ItemIndex() const
{
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

void TFileListBox::setItemHeight(int height)
{
    itemHeight_ = height;
    // Heights are stored in the items, so existing rows are updated one by one.
    for (int i = 0; i < count(); ++i)
        item(i)->setSizeHint(QSize(0, itemHeight_));
}

TNotifyEvent *TFileListBox::Event(std::string_view name)
{
    return name == "OnChange" ? &OnChange : nullptr;
}

void TFileListBox::showEvent(QShowEvent *event)
{
    QListWidget::showEvent(event);
    if (hasWindow_)
        return;
    // Set before the read, because ReadFileNames returns at once without it.
    hasWindow_ = true;
    Dispatch([this] { ReadFileNames(); });
}

void TFileListBox::ReadFileNames()
{
    if (!hasWindow_)
        return;
    {
        // The block ends before OnChange is raised, so a handler runs with the flag back at its
        // former value.
        const QScopedValueRollback quiet(selectingInCode_, true);
        clear();
        if (maskIsName_) {
            names_ = ListFilesNamed(directory_, mask_);
        } else {
            names_ = ListFiles(directory_, mask_);
        }
        for (const std::string &name : names_) {
            auto *entry = new QListWidgetItem(QFile::decodeName(name.c_str()), this);
            entry->setSizeHint(QSize(0, itemHeight_));
        }
        setCurrentRow(-1);
    }
    // Forgetting the old row makes row 0 of the new listing count as a new choice even if row 0
    // was the last one reported. It precedes the event because a handler may itself select a file.
    notifiedIndex_ = -1;
    RaiseEvent(OnChange, this, EventErrors::ToTheCaller);
}

void TFileListBox::SelectName(const std::string &name)
{
    const QScopedValueRollback quiet(selectingInCode_, true);
    // A name typed in another case still finds its file.
    int found = -1;
    if (const std::optional<std::string> listed = FindNameInAnyCase(names_, name))
        found = static_cast<int>(std::find(names_.begin(), names_.end(), *listed) - names_.begin());
    if (found < 0) {
        clearSelection();
        setCurrentRow(-1);
    } else {
        setCurrentRow(found, QItemSelectionModel::ClearAndSelect);
    }
    notifiedIndex_ = found;
}

void TFileListBox::UserSelected()
{
    const int index = ItemIndex();
    if (index == notifiedIndex_)
        return;
    // Stored first, so a handler that throws does not get the same row reported again. The caller
    // that receives the error is the Dispatch in the constructor's connection.
    notifiedIndex_ = index;
    RaiseEvent(OnChange, this, EventErrors::ToTheCaller);
}

}  // namespace hoarvale::platform
