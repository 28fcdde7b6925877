#pragma once

#include <string>

#include "batch/batch_run.h"

namespace hoarvale::app {

class TForm1;

// The batch run as the window does it: results go to the window's destination folder, and each texture selected is
// shown in the source list and the previews as the run goes. Results that cannot be written go unreported, as the
// window always had it.
class WindowBatchHost : public batch::BatchHost {
public:
    explicit WindowBatchHost(TForm1 &window) : window_(window) {}

    std::string TextureFolder() override;
    // The window's destination folder, or the folder its destination list shows when it has none.
    std::string DestinationFolder() override;
    season::SeasonNumbers Numbers() override;
    void Selected(const batch::TextureSelection &selection, season::Season season, bool converted) override;

private:
    TForm1 &window_;
};

}  // namespace hoarvale::app
