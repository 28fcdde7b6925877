// Opening a texture from outside the source list: a dropped file, and the file the window was started with; and a
// dropped folder as the source folder.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/main_window.h"
#include "platform/base/native_path.h"
#include "platform/bitmap/bitmap_decode.h"
#include "platform/bitmap/bitmap_file.h"
#include "platform/files/input_file.h"
#include "platform/gui/directory_list_box.h"
#include "platform/gui/dispatch.h"
#include "platform/gui/file_list_box.h"

namespace hoarvale::app {

namespace {

// What a drop opens: a bitmap is selected, a folder becomes the source folder.
struct Dropped {
    enum class Kind { Nothing, Bitmap, Folder };
    Kind kind = Kind::Nothing;
    std::string path;
};

// Whether the file's head is a bitmap's, by the rules the previews load bitmaps by, as far as the head settles it:
// a drag passing over the window reads a page of it, never all of a large file. An empty file loads as an empty
// picture but shows nothing to convert, so it counts as none; the drop itself selects the file and checks it whole.
bool LooksLikeABitmap(const std::string &path)
{
    platform::InputFile file = platform::OpenInputFile(platform::PathOf(path), platform::kMaxBitmapFileBytes);
    std::vector<std::uint8_t> head;
    if (file.fault || file.size == 0 || platform::ReadFirst(file, platform::kBitmapHeadBytes, head))
        return false;
    const platform::HeadCheck check = platform::CheckBitmapHead(head, file.size);
    return !check.settled || !check.fault;
}

// The first of the dropped items that is a local folder, or a local file whose head is a bitmap's.
Dropped DroppedItem(const QMimeData *data)
{
    if (data == nullptr || !data->hasUrls())
        return {};
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const std::string path = QFile::encodeName(url.toLocalFile()).toStdString();
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::status(platform::PathOf(path), error);
        if (std::filesystem::is_directory(status))
            return {Dropped::Kind::Folder, path};
        // Only a plain file: reading a dropped pipe or device would hang the window.
        if (!std::filesystem::is_regular_file(status))
            continue;
        if (LooksLikeABitmap(path))
            return {Dropped::Kind::Bitmap, path};
    }
    return {};
}

}  // namespace

void TForm1::OpenTexture(const std::string &path)
{
    // The selection by path is the one the batch uses; it raises the handlers' errors, which here reach the box.
    platform::Dispatch([&] { FileListBox1->SetFileName(path); });
}

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    if (DroppedItem(event->mimeData()).kind != Dropped::Kind::Nothing)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TForm1::dropEvent(QDropEvent *event)
{
    const Dropped dropped = DroppedItem(event->mimeData());
    switch (dropped.kind) {
    case Dropped::Kind::Nothing:
        event->ignore();
        return;
    case Dropped::Kind::Bitmap:
        event->acceptProposedAction();
        OpenTexture(dropped.path);
        return;
    case Dropped::Kind::Folder:
        event->acceptProposedAction();
        // As a click in the folder list: the file list follows, and the next texture chosen is converted.
        platform::Dispatch([&] { DirectoryListBox1->SetDirectory(dropped.path); });
        return;
    }
}

}  // namespace hoarvale::app
