#pragma once

#include <string>

#include "batch/batch_run.h"

namespace hoarvale::app {

class TForm1;

// The batch run as the window does it: each texture is selected by path through the source file list, which
// converts it when it was not the selected one, and the previews show each texture and its result as the run goes.
class WindowBatchHost : public batch::BatchHost {
public:
    explicit WindowBatchHost(TForm1 &window) : window_(window) {}

    std::string TextureFolder() override;
    // The window's destination folder, or the folder its destination list shows when it has none.
    std::string DestinationFolder() override;
    void Select(const std::string &texture, season::Season season) override;
    // The copy's outcome goes unreported, as the window always had it.
    void CopyResult(season::Season season, const std::string &destination) override;

private:
    TForm1 &window_;
};

}  // namespace hoarvale::app
