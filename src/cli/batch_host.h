#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "platform/core/source_file.h"
#include "season/snow.h"
#include "settings/stored_settings.h"

namespace hoarvale::cli {

// A pass that cannot go on, as the window's error box would end it. The message names the texture.
class PassFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The batch passes as the window runs them right after start-up, without a window: a selection converts the
// texture in memory unless it is the one selected last, and a copy writes the result beside its destination and
// renames it into place. A texture the window could not load as a bitmap throws PassFailure from Select. Listed
// files that exist but do not open, and copies that fail, are named on the error stream and the run goes on.
class CommandLineBatchHost final : public batch::BatchHost {
public:
    CommandLineBatchHost(std::string textureFolder, std::string destinationFolder, settings::SeasonNumbers numbers,
                         season::SnowGenerator &snow, std::ostream &err);

    std::string TextureFolder() override { return textureFolder_; }
    std::string DestinationFolder() override { return destinationFolder_; }
    // Opens the file as the selection that follows will read it, and keeps it open for that selection.
    batch::Presence FindFile(const std::string &path) override;
    void Select(const std::string &texture, season::Season season) override;
    void CopyResult(season::Season season, const std::string &destination) override;

    // The files written: a destination written again counts once.
    int Written() const { return static_cast<int>(written_.size()); }
    int FailedCopies() const { return failedCopies_; }

private:
    std::string SelectionKey(const std::string &texture);

    std::string textureFolder_;
    std::string destinationFolder_;
    settings::SeasonNumbers numbers_;
    season::SnowGenerator &snow_;
    std::ostream &err_;
    // The file FindFile opened last, for the selection of the same path.
    std::string openedPath_;
    platform::Source opened_;
    // The selected texture as the window's file list knows it, and the season's result of converting it.
    std::optional<std::string> selected_;
    std::vector<std::uint8_t> result_;
    // The folder of the last texture as given and as the system reports it.
    std::string keyFolder_;
    std::string keyFolderResolved_;
    // Destinations compare as the system's file names do: on Windows without regard to letter case.
    struct FileOrder {
        bool operator()(const std::string &a, const std::string &b) const;
    };
    std::set<std::string, FileOrder> written_;
    int failedCopies_ = 0;
};

}  // namespace hoarvale::cli
