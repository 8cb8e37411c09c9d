#pragma once
// One run of a socket manager, from start() to stop(): the engine with its network thread,
// and the queue through which that thread hands what happened to the delivery thread.
// Nothing here touches Python.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/ws/engine.hpp"

namespace quorv::sockethub {

struct Happening {
    enum class Kind { CredentialsNeeded, Opened, Message, Dropped, Ended };
    Kind kind;
    std::string text;  // Message, Dropped
    core::ws::Ending ending;
    bool retrying = false;  // Ended
    bool renew = false;     // CredentialsNeeded
};

class Run final : public core::ws::EngineListener {
public:
    explicit Run(core::ws::EngineOptions options);
    ~Run() override;

    void start() { engine_.start(); }
    // Ends the run: nothing more is delivered. Returns at once; any thread.
    void stop();
    [[nodiscard]] bool stopped() const;
    // Neither stopped nor ended for good.
    [[nodiscard]] bool active() const;
    // The next happening, waiting for one; none once the run is stopped or the engine ended
    // for good and everything before that was taken. Call without the GIL.
    std::optional<Happening> next();
    core::ws::Engine& engine() { return engine_; }

    void credentials_needed(bool renew) override;
    void opened() override;
    void message(std::string&& text) override;
    void dropped(std::string&& text) override;
    void ended(const core::ws::Ending& ending, bool retrying) override;

private:
    void push(Happening happening);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Happening> queue_;
    bool stopped_ = false;
    bool finished_ = false;  // the engine reported its last ending
    core::ws::Engine engine_;  // last: its thread ends before the queue goes
};

// Every run not yet destroyed, for the clean-up at exit.
void register_run(const std::shared_ptr<Run>& run);
// Stops every run and waits for their network threads. Call without the GIL.
void stop_and_join_all_runs();

}  // namespace quorv::sockethub
