/*
 * Both functions depend on their arguments alone: one sorts an Ending into final or worth another
 * attempt, the other words it for the log.
 */
#include "core/ws/ending.hpp"

#include <algorithm>

namespace quorv::core::ws {

// The engine runs its own 401 renewal check first, so a 401 that reaches this is final. With
// final_close_codes {1000}, a server close with 1000 gives true and one with 1011 gives false.
bool ends_for_good(const Ending& ending, const std::vector<int>& final_close_codes) {
    switch (ending.kind) {
        case Ending::Kind::Stopped:
            return true;
        case Ending::Kind::ServerClosed:
            return std::find(final_close_codes.begin(), final_close_codes.end(), ending.code) != final_close_codes.end();
        case Ending::Kind::Refused:
            return ending.code == 401 || ending.code == 403 || ending.code == 404;
        case Ending::Kind::Lost:
        case Ending::Kind::Failed:
            return false;
    }
    // Reached only when kind holds none of the listed values.
    return false;
}

std::string describe(const Ending& ending) {
    switch (ending.kind) {
        case Ending::Kind::Stopped:
            return "closed by the client";
        case Ending::Kind::ServerClosed:
            return "closed by the server with code " + std::to_string(ending.code) +
                   (ending.reason.empty() ? "" : " (" + ending.reason + ")");
        case Ending::Kind::Refused:
            return "upgrade refused with status " + std::to_string(ending.code);
        case Ending::Kind::Lost:
            return "connection lost: no answer to a ping";
        case Ending::Kind::Failed:
            return "connection failed: " + ending.reason;
    }
    return "ended";
}

}  // namespace quorv::core::ws
