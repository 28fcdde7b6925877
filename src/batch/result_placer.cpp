#include "batch/result_placer.h"

#include <utility>

#include "platform/base/paths.h"
#include "platform/base/processors.h"

namespace hoarvale::batch {

ResultPlacer::ResultPlacer(std::filesystem::path store, season::Season season, BackupLimits limits)
    : backups_(std::move(store), season, limits),
      placement_{
          true,
          [this](const std::filesystem::path &destination, std::optional<std::uintmax_t> size) {
              return backups_.Keep(destination, size);
          },
          [this](const std::filesystem::path &destination, bool replaced) { backups_.Settle(destination, replaced); }}
{
    // On one processor the worker would only take turns with the thread that hands results over.
    if (platform::ProcessorsAvailable() > 1)
        worker_ = std::thread([this] { Work(); });
}

ResultPlacer::~ResultPlacer()
{
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    handed_.notify_one();
    if (worker_.joinable())
        worker_.join();
}

void ResultPlacer::Place(std::unique_ptr<platform::ReplacementFile> result, std::string destination)
{
    untold_.push_back(destination);
    std::unique_lock lock(mutex_);
    // A result that replaces nothing is only linked in its place, which costs less than handing it over, unless
    // results before it are still on their way there. The worker, if any, keeps nothing meanwhile.
    Waiting handed{std::move(result), std::move(destination)};
    if (!worker_.joinable() || (!handed.result->ReplacesAFile() && waiting_.empty() && !placing_)) {
        lock.unlock();
        Placed placed = PlaceNow(handed);
        lock.lock();
        placed_.push_back(std::move(placed));
        return;
    }
    placedOne_.wait(lock, [this] { return waiting_.size() < kMaxWaitingResults; });
    waiting_.push_back(std::move(handed));
    lock.unlock();
    handed_.notify_one();
}

std::vector<ResultPlacer::Placed> ResultPlacer::Done(bool everything)
{
    std::vector<Placed> done;
    {
        std::unique_lock lock(mutex_);
        if (everything)
            placedOne_.wait(lock, [this] { return waiting_.empty() && !placing_; });
        done.swap(placed_);
    }
    untold_.erase(untold_.begin(), untold_.begin() + static_cast<std::ptrdiff_t>(done.size()));
    return done;
}

bool ResultPlacer::Holds(const std::string &destination) const
{
    for (const std::string &untold : untold_)
        if (platform::SameFilePath(untold, destination))
            return true;
    return false;
}

ResultPlacer::Placed ResultPlacer::PlaceNow(Waiting &waiting)
{
    const std::optional<texture_file::TargetError> failed = texture_file::PlaceResult(*waiting.result, placement_);
    // Its handles close here too: on the worker, off the thread that writes the next result.
    waiting.result.reset();
    return {std::move(waiting.destination), failed ? failed->reason : std::error_code{}};
}

void ResultPlacer::Work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        handed_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
        if (waiting_.empty())
            return;
        Waiting next = std::move(waiting_.front());
        waiting_.pop_front();
        placing_ = true;
        lock.unlock();
        Placed placed = PlaceNow(next);
        lock.lock();
        placing_ = false;
        placed_.push_back(std::move(placed));
        placedOne_.notify_one();
    }
}

}  // namespace hoarvale::batch
