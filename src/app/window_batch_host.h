#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "batch/batch_run.h"

namespace hoarvale::app {

class TForm1;

// The batch run as the window does it: results go to the window's destination folder, and each texture selected is
// shown in the source list and the previews as the run goes. Results that cannot be written are counted, with the
// first one's reason, for one box after the run; the run goes on and what was written stays.
class WindowBatchHost : public batch::BatchHost {
public:
    explicit WindowBatchHost(TForm1 &window) : window_(window) {}

    std::string TextureFolder() override;
    // The window's destination folder, or the folder its destination list shows when it has none.
    std::string DestinationFolder() override;
    season::SeasonNumbers Numbers() override;
    std::filesystem::path BackupStore() override;
    void Selected(const batch::TextureSelection &selection, season::Season season, bool converted) override;
    void Wrote(const std::string &destination, std::error_code error) override;
    // A destination refused for what stands there counts among the results not written, and is named.
    void Refused(const std::string &destination, std::error_code reason) override;

    // What the box after the run says: how many results were not written to which folder, and the first reason;
    // none when every result was written.
    std::optional<std::string> UnwrittenMessage() const;
    // The results not written (refused or failed), as the run told of them.
    int Unwritten() const { return unwritten_; }

private:
    TForm1 &window_;
    int unwritten_ = 0;
    std::string folder_;       // Where the first result that was not written should have gone.
    std::string firstReason_;  // Why it was not.
};

}  // namespace hoarvale::app
