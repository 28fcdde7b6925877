/*
 * Shows a folder as rows that run parallel to entryFolders_, a vector of full paths, so a row
 * number is enough to open an entry. Enter and a double click go through Dispatch to OpenEntry and
 * on to SetDirectory, which enters the folder, tells the drive box, refills the rows through
 * Rebuild and passes the folder on to the file list before raising OnChange. The process's working
 * directory is shared state: directory_ is read back from it after a move.
 */
#include "platform/gui/directory_list_box.h"

#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>

#include "platform/base/exceptions.h"
#include "platform/base/paths.h"
#include "platform/files/folders.h"
#include "platform/gui/drive_combo_box.h"
#include "platform/gui/file_list_box.h"

namespace hoarvale::platform {

namespace {

constexpr int kIndentPerLevel = 8;
constexpr int kLevelRole = Qt::UserRole + 1;

// Indents each entry by its depth in the folder chain and gives every row the list's item height.
class FolderDelegate : public QStyledItemDelegate {
public:
    FolderDelegate(TDirectoryListBox *list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem indented(option);
        // Only the left edge moves, so a deeper row gets less width: at level 2 it starts 16
        // pixels further right and ends where the others end.
        indented.rect.setLeft(option.rect.left() + index.data(kLevelRole).toInt() * kIndentPerLevel);
        QStyledItemDelegate::paint(painter, indented, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(list_->ItemHeight());
        return size;
    }

private:
    TDirectoryListBox *list_;
};

}  // namespace

TDirectoryListBox::TDirectoryListBox(QWidget *owner) : QListWidget(owner), directory_(GetCurrentDir())
{
    setItemDelegate(new FolderDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    Rebuild();
}

void TDirectoryListBox::SetDirectory(const std::string &folder)
{
    if (folder.empty() || SameFolder(folder, directory_))
        return;
    if (!SetCurrentDir(folder))
        throw EInOutError(FormatText("Cannot open folder %s", folder));
    // Read back instead of copied from the argument, so that a relative path is stored as the
    // system names the folder.
    directory_ = GetCurrentDir();
    if (driveCombo_ != nullptr)
        driveCombo_->Follow(directory_);
    // When OpenEntry calls, `folder` refers to an element of entryFolders_, which Rebuild
    // replaces; from here on only directory_ may be used.
    Rebuild();
    if (fileList_ != nullptr)
        fileList_->SetDirectory(directory_);
    // The move is complete by now, so a handler that throws leaves the new folder in place.
    RaiseEvent(OnChange, this, EventErrors::ToTheCaller);
}

void TDirectoryListBox::setFileList(TFileListBox *fileList)
{
    // The link has two ends; the old file list must drop its end, or its SetFileName would go on
    // moving this list.
    if (fileList_ != nullptr)
        fileList_->dirList_ = nullptr;
    fileList_ = fileList;
    if (fileList_ != nullptr)
        fileList_->dirList_ = this;
}

void TDirectoryListBox::setFileList(const QString &name)
{
    fileListName_ = name;
}

QString TDirectoryListBox::FileListName() const
{
    return fileList_ != nullptr ? fileList_->objectName() : fileListName_;
}

void TDirectoryListBox::setItemHeight(int height)
{
    itemHeight_ = height;
    // A new layout makes the view ask the delegate for its size hint again, which reads the new
    // height.
    doItemsLayout();
}

void TDirectoryListBox::OpenEntry(int row)
{
    if (row >= 0 && static_cast<std::size_t>(row) < entryFolders_.size())
        SetDirectory(entryFolders_[static_cast<std::size_t>(row)]);
}

TNotifyEvent *TDirectoryListBox::Event(std::string_view name)
{
    return name == "OnChange" ? &OnChange : nullptr;
}

void TDirectoryListBox::Loaded()
{
    if (!fileListName_.isEmpty())
        setFileList(window()->findChild<TFileListBox *>(fileListName_));
}

void TDirectoryListBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Dispatch([this] { OpenEntry(currentRow()); });
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TDirectoryListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListWidget::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        Dispatch([this, row = index.row()] { OpenEntry(row); });
}

void TDirectoryListBox::Rebuild()
{
    clear();
    entryFolders_ = FolderChain(directory_);
    if (entryFolders_.empty())
        return;
    // For /home/user the chain is /, /home, /home/user, so openRow is 2; subfolders start at row 3
    // and share level 3, indented by 24 pixels.
    const std::size_t openRow = entryFolders_.size() - 1;
    for (const std::string &name : ListSubfolders(directory_))
        entryFolders_.push_back(JoinPath(directory_, name));

    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    for (std::size_t row = 0; row < entryFolders_.size(); ++row) {
        const bool inChain = row <= openRow;
        const std::string &folder = entryFolders_[row];
        // The root shows its whole path, because no name follows its last delimiter.
        const std::string text = row == 0 ? folder : ExtractFileName(folder);
        // Constructing the item with the list as parent appends it, which keeps row numbers equal
        // to indices in entryFolders_.
        auto *item = new QListWidgetItem(inChain ? open : closed, QFile::decodeName(text.c_str()), this);
        item->setData(kLevelRole, static_cast<int>(inChain ? row : openRow + 1));
    }
    setCurrentRow(static_cast<int>(openRow));
}

}  // namespace hoarvale::platform
