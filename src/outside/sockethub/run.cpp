/*
 * Hands socket events from the engine's network thread to a delivery thread through one
 * mutex-guarded queue. The listener callbacks wrap each event and push it, and next() blocks until
 * it can return one or the run is over. A registry of weak pointers lets the exit path reach live
 * runs without prolonging their lives.
 */
#include "outside/sockethub/run.hpp"

#include <vector>

namespace quorv::sockethub {

Run::Run(core::ws::EngineOptions options) : engine_(std::move(options), *this) {}

// Joined here, while the whole Run still exists, because the network thread calls back into it.
Run::~Run() {
    engine_.stop();
    engine_.join();
}

void Run::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        queue_.clear();
    }
    changed_.notify_all();
    engine_.stop();
}

bool Run::stopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

bool Run::active() const {
    std::lock_guard lock(mutex_);
    return !stopped_ && !finished_;
}

std::optional<Happening> Run::next() {
    std::unique_lock lock(mutex_);
    // A stop wins over queued items, but a final ending does not: with Opened and Ended queued,
    // two calls return them and the third returns none.
    changed_.wait(lock, [&] { return stopped_ || !queue_.empty() || finished_; });
    if (stopped_ || queue_.empty()) return std::nullopt;
    Happening happening = std::move(queue_.front());
    queue_.pop_front();
    return happening;
}

void Run::push(Happening happening) {
    {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        // An ending that will be retried leaves the run active.
        const bool last = happening.kind == Happening::Kind::Ended && !happening.retrying;
        queue_.push_back(std::move(happening));
        finished_ = finished_ || last;
    }
    changed_.notify_all();
}

void Run::credentials_needed(bool renew) { push({Happening::Kind::CredentialsNeeded, {}, {}, false, renew}); }
void Run::opened() { push({Happening::Kind::Opened, {}, {}, false}); }
void Run::message(std::string&& text) { push({Happening::Kind::Message, std::move(text), {}, false}); }
void Run::dropped(std::string&& text) { push({Happening::Kind::Dropped, std::move(text), {}, false}); }
void Run::ended(const core::ws::Ending& ending, bool retrying) { push({Happening::Kind::Ended, {}, ending, retrying}); }

namespace {

std::mutex registry_mutex;
std::vector<std::weak_ptr<Run>>& registry() {
    static std::vector<std::weak_ptr<Run>> runs;
    return runs;
}

}  // namespace

void register_run(const std::shared_ptr<Run>& run) {
    std::lock_guard lock(registry_mutex);
    auto& runs = registry();
    std::erase_if(runs, [](const std::weak_ptr<Run>& r) { return r.expired(); });
    runs.push_back(run);
}

void stop_and_join_all_runs() {
    std::vector<std::shared_ptr<Run>> live;
    {
        std::lock_guard lock(registry_mutex);
        for (const auto& weak : registry()) {
            if (auto run = weak.lock()) live.push_back(std::move(run));
        }
        registry().clear();
    }
    // All are told to stop before the first join, so the shutdowns overlap instead of adding up.
    for (const auto& run : live) run->stop();
    for (const auto& run : live) run->engine().join();
}

}  // namespace quorv::sockethub
