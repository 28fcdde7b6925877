/*
 * Answers a batch run's questions from the window's present state and shows its progress there.
 * Failures arrive by two ways, Wrote with an error and Refused, which share one counter and one
 * pair of texts. Nothing resets these, so one object's count covers everything reported to it.
 */
#include "app/window_batch_host.h"

#include "app/main_window.h"
#include "platform/base/paths.h"
#include "platform/gui/directory_list_box.h"
#include "platform/gui/file_list_box.h"
#include "platform/gui/image.h"
#include "settings/backups_folder.h"

namespace hoarvale::app {

std::string WindowBatchHost::TextureFolder()
{
    return window_.TextureFolder;
}

std::string WindowBatchHost::DestinationFolder()
{
    return window_.BatchDestination();
}

season::SeasonNumbers WindowBatchHost::Numbers()
{
    return window_.Numbers();
}

std::filesystem::path WindowBatchHost::BackupStore()
{
    return settings::BackupsFolder();
}

void WindowBatchHost::Selected(const batch::TextureSelection &selection, season::Season season, bool converted)
{
    // Without a conversion the list and the selection stay as they are, and only the repaints
    // below happen.
    if (converted) {
        window_.ListSelected(selection.Path());
        window_.ShowSelection({std::nullopt, true, std::nullopt});
    }
    // The run keeps the event loop waiting, so the previews show each texture only when painted here.
    window_.Image1->Repaint();
    window_.Preview(season)->Repaint();
}

void WindowBatchHost::Wrote(const std::string &destination, std::error_code error)
{
    if (!error)
        return;
    // The count is tested before it is raised, so the first failure alone sets the folder and the
    // reason; later ones only add to it.
    if (unwritten_++ == 0) {
        folder_ = platform::ExtractFileDir(destination);
        firstReason_ = error.message();
    }
}

void WindowBatchHost::Refused(const std::string &destination, std::error_code reason)
{
    if (unwritten_++ == 0) {
        folder_ = platform::ExtractFileDir(destination);
        // The file's name goes in front, because the reason concerns what stands at that one
        // place.
        firstReason_ = platform::ExtractFileName(destination) + ": " + reason.message();
    }
}

std::optional<std::string> WindowBatchHost::UnwrittenMessage() const
{
    if (unwritten_ == 0)
        return std::nullopt;
    return std::to_string(unwritten_) + (unwritten_ == 1 ? " result was" : " results were") + " not written to " +
           folder_ + ": " + firstReason_;
}

}  // namespace hoarvale::app
