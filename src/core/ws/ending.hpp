#pragma once
// How one connection ended, and whether that ends reconnecting.
#include <string>
#include <vector>

namespace quorv::core::ws {

struct Ending {
    enum class Kind {
        Stopped,       // we closed it
        ServerClosed,  // the server sent a close frame: `code` and `reason` are its
        Refused,       // the server answered the upgrade with another status: `code`
        Lost,          // no answer to a ping for a whole interval
        Failed,        // no connection, TLS failure, dropped connection...: `reason` says what
    };
    Kind kind = Kind::Failed;
    int code = 0;
    std::string reason;
};

// True when no reconnection follows: we stopped, the server closed with one of
// `final_close_codes`, or it refused the upgrade with 401, 403 or 404.
bool ends_for_good(const Ending& ending, const std::vector<int>& final_close_codes);

// A short description for the log; it never holds a header value.
std::string describe(const Ending& ending);

}  // namespace quorv::core::ws
