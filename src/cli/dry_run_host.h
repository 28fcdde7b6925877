#pragma once

#include <ostream>
#include <set>
#include <string>
#include <system_error>

#include "cli/batch_host.h"

namespace hoarvale::cli {

// A batch that says what it would do and writes nothing: textures are selected and converted as in a real run, and
// each result is told on the output stream instead of written, one line each, "write PATH" for a new file or
// "replace PATH" for one that is there; so is each listed name not found ("not found NAME") and refused ("refused
// NAME: why"). A destination the run would fail to write fails here as it would there.
class DryRunBatchHost final : public CommandLineBatchHost {
public:
    DryRunBatchHost(std::string textureFolder, std::string destinationFolder, season::SeasonNumbers numbers,
                    std::ostream &out, std::ostream &err);

    bool WritesResults() const override { return false; }
    std::error_code WouldWrite(const batch::TextureSelection &selection, season::Season season,
                               const std::string &destination) override;
    void NotFound(const std::string &name) override;
    void Refused(const std::string &name, batch::Refusal why) override;
    // A destination the real run would refuse for what stands there, told as the refused names are.
    void Refused(const std::string &destination, std::error_code reason) override;

    // The results that would take the place of a file there; a destination written again counts once.
    int Replaced() const { return replaced_; }

private:
    std::ostream &out_;
    std::set<std::string, batch::DestinationOrder> told_;
    int replaced_ = 0;
};

}  // namespace hoarvale::cli
