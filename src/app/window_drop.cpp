// Opening a texture from outside the source list: a dropped file, and the file the window was started with.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/main_window.h"
#include "platform/base/native_path.h"
#include "platform/bitmap/bitmap_file.h"
#include "platform/gui/dispatch.h"
#include "platform/gui/file_list_box.h"

namespace hoarvale::app {

namespace {

// The first of the dropped items that is a local file the platform loads as a bitmap; empty when none is. An empty
// file loads as an empty picture but shows nothing to convert, so it counts as no bitmap here.
std::string DroppedBitmap(const QMimeData *data)
{
    if (data == nullptr || !data->hasUrls())
        return {};
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const std::string path = QFile::encodeName(url.toLocalFile()).toStdString();
        // Only a plain file: reading a dropped pipe or device would hang the window.
        std::error_code error;
        if (!std::filesystem::is_regular_file(platform::PathOf(path), error))
            continue;
        const platform::BitmapFile file = platform::ReadBitmapFile(path);
        if (!file.error && !file.bytes.empty())
            return path;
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
    if (!DroppedBitmap(event->mimeData()).empty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TForm1::dropEvent(QDropEvent *event)
{
    const std::string path = DroppedBitmap(event->mimeData());
    if (path.empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    OpenTexture(path);
}

}  // namespace hoarvale::app
