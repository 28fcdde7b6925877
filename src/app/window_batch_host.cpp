#include "window_batch_host.h"

#include "app/main_window.h"
#include "platform/core/file_copy.h"
#include "platform/gui/directory_list_box.h"
#include "platform/gui/file_list_box.h"
#include "platform/gui/image.h"
#include "settings/work_files.h"

namespace hoarvale::app {

std::string WindowBatchHost::TextureFolder()
{
    return window_.TextureFolder;
}

std::string WindowBatchHost::DestinationFolder()
{
    // Never the root by accident: without a folder of its own the result lands where the destination list shows.
    if (window_.DestinationFolder.empty())
        return window_.DirectoryListBox2->Directory();
    return window_.DestinationFolder;
}

void WindowBatchHost::Select(const std::string &texture, season::Season season)
{
    window_.FileListBox1->SetFileName(texture);
    // The run keeps the event loop waiting, so the previews show each texture only when painted here.
    window_.Image1->Repaint();
    (season == season::Season::Winter ? window_.Image2 : window_.Image3)->Repaint();
}

void WindowBatchHost::CopyResult(season::Season season, const std::string &destination)
{
    (void)platform::CopyFile(settings::WorkFilePath(season).string(), destination, false);
}

}  // namespace hoarvale::app
