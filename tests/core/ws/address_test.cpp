// Splitting websocket addresses, reconnection delays and which endings are final.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "core/ws/address.hpp"
#include "core/ws/backoff.hpp"
#include "core/ws/ending.hpp"

namespace quorv::core::ws {
namespace {

using namespace std::chrono_literals;

// Checks the helpers that decide where a websocket connection goes and when it is tried again;
// nothing here opens a connection or waits. parse_address splits an address into what is needed to
// connect and to write the upgrade request, while socket_base_from_api_base and join_address build
// such an address from the REST base. Backoff hands out the delays between attempts, and
// ends_for_good tells whether an ending allows another attempt at all.
struct AddressCase {
    const char* url;
    bool secure;
    const char* host;
    const char* port;
    const char* target;
    const char* host_field;
};

class AddressParsing : public testing::TestWithParam<AddressCase> {};

TEST_P(AddressParsing, SplitsTheParts) {
    const auto& c = GetParam();
    const Address a = parse_address(c.url);
    EXPECT_EQ(a.secure, c.secure);
    EXPECT_EQ(a.host, c.host);
    EXPECT_EQ(a.port, c.port);
    EXPECT_EQ(a.target, c.target);
    EXPECT_EQ(a.host_field, c.host_field);
}

// A missing port becomes 80 or 443 by the scheme, whose case doesn't matter. The host loses the
// brackets of an IPv6 address, but host_field keeps them, and it names the port only when that
// isn't the scheme's default: an explicit 443 under wss is left out. The target always starts with
// a slash, even when the address has only a query, and it never carries the fragment.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddressParsing,
    testing::Values(AddressCase{"ws://127.0.0.1:8123/ws/presence/", false, "127.0.0.1", "8123", "/ws/presence/", "127.0.0.1:8123"},
                    AddressCase{"wss://game.example/ws/gametable/17/", true, "game.example", "443", "/ws/gametable/17/", "game.example"},
                    AddressCase{"WSS://game.example:443/a?b=c#frag", true, "game.example", "443", "/a?b=c", "game.example"},
                    AddressCase{"ws://host", false, "host", "80", "/", "host"},
                    AddressCase{"ws://host?x=1", false, "host", "80", "/?x=1", "host"},
                    AddressCase{"ws://[::1]:9000/p", false, "::1", "9000", "/p", "[::1]:9000"},
                    AddressCase{"wss://[::1]/p", true, "::1", "443", "/p", "[::1]"}));

TEST(AddressParsing, RefusesWhatIsNoWebsocketAddress) {
    // In order: a foreign scheme, no scheme, an empty host, port 0, a port above 65535, a port
    // with a letter, user information before the host, and a bracket never closed.
    for (const char* url : {"http://host/", "host/path", "ws:///path", "ws://host:0/", "ws://host:99999/",
                            "ws://host:8x/", "ws://user:pw@host/", "ws://[::1/"}) {
        EXPECT_THROW(parse_address(url), std::invalid_argument) << url;
    }
}

TEST(BackoffTest, DoublesFromOneSecondUpToTheCap) {
    // The arguments are the cap, the first delay, the share of jitter and the seed. With no jitter
    // the delays are exact: after 4 s the doubled 8 s is cut to 5 s.
    Backoff backoff(5s, 1s, 0.0, 1);
    EXPECT_EQ(backoff.next(), 1s);
    EXPECT_EQ(backoff.next(), 2s);
    EXPECT_EQ(backoff.next(), 4s);
    EXPECT_EQ(backoff.next(), 5s);
    EXPECT_EQ(backoff.next(), 5s);
    backoff.reset();
    EXPECT_EQ(backoff.next(), 1s);
}

TEST(BackoffTest, ACapBelowOneSecondIsTheOnlyDelay) {
    Backoff backoff(300ms, 1s, 0.0, 1);
    EXPECT_EQ(backoff.next(), 300ms);
    EXPECT_EQ(backoff.next(), 300ms);
}

// Each delay lies between half its nominal value and the whole of it, and clients cut off
// together (different seeds) come back at different moments.
TEST(BackoffTest, JitterShortensEachDelayByUpToHalfAndSpreadsClients) {
    // The doubling runs on the nominal values, not on the drawn ones: the third delay lies in 2000
    // .. 4000 ms even if the second came out at 1000.
    const std::chrono::milliseconds nominal[] = {1000ms, 2000ms, 4000ms, 4000ms, 4000ms};
    std::vector<std::vector<std::chrono::milliseconds>> clients;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        Backoff backoff(4s, 1s, 0.5, seed);
        std::vector<std::chrono::milliseconds> delays;
        for (const auto expected : nominal) {
            const auto delay = backoff.next();
            EXPECT_GE(delay, expected / 2) << "seed " << seed;
            EXPECT_LE(delay, expected) << "seed " << seed;
            delays.push_back(delay);
        }
        clients.push_back(delays);
    }
    // std::unique only finds equal neighbours, so the sequences are sorted first. It returns end()
    // just when no two of the 20 are the same.
    std::sort(clients.begin(), clients.end());
    EXPECT_EQ(std::unique(clients.begin(), clients.end()), clients.end());
}

TEST(EndingTest, OnlyStopsFinalClosesAndRefusalsOfAccessAreFinal) {
    // This list applies to close codes the server sends. The refusals 401, 403 and 404 are final
    // without being in it, while 400 and the 5xx ones may pass and are tried again.
    const std::vector<int> final_codes{1000, 4001};
    struct Case {
        Ending ending;
        bool final;
    };
    const Case cases[] = {
        {{Ending::Kind::Stopped, 0, {}}, true},
        {{Ending::Kind::ServerClosed, 1000, {}}, true},
        {{Ending::Kind::ServerClosed, 4001, "kicked"}, true},
        {{Ending::Kind::ServerClosed, 1001, {}}, false},
        {{Ending::Kind::ServerClosed, 1011, {}}, false},
        {{Ending::Kind::Refused, 401, {}}, true},
        {{Ending::Kind::Refused, 403, {}}, true},
        {{Ending::Kind::Refused, 404, {}}, true},
        {{Ending::Kind::Refused, 400, {}}, false},
        {{Ending::Kind::Refused, 500, {}}, false},
        {{Ending::Kind::Refused, 503, {}}, false},
        {{Ending::Kind::Lost, 0, {}}, false},
        {{Ending::Kind::Failed, 0, "refused"}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(ends_for_good(c.ending, final_codes), c.final) << describe(c.ending);
}

}  // namespace
}  // namespace quorv::core::ws

namespace quorv::core::ws {
namespace {

TEST(SocketBaseTest, FollowsTheRestBase) {
    // The scheme turns into its websocket counterpart, and a last segment that is exactly "api"
    // goes, with or without a slash after it. "/apis" only begins like it and stays, as does a
    // prefix such as "/v2". A base that is already a websocket address just loses its trailing
    // slash.
    const std::pair<const char*, const char*> cases[] = {
        {"https://game.example/api", "wss://game.example"},
        {"http://127.0.0.1:8000/api/", "ws://127.0.0.1:8000"},
        {"HTTPS://game.example", "wss://game.example"},
        {"https://game.example/v2/api", "wss://game.example/v2"},
        {"https://game.example/apis", "wss://game.example/apis"},
        {"wss://sockets.example/", "wss://sockets.example"},
    };
    for (const auto& [api, socket] : cases) EXPECT_EQ(socket_base_from_api_base(api), socket) << api;
}

TEST(SocketBaseTest, JoinsBaseAndPathWithOneSlash) {
    // Whether both sides, one side or neither brings the slash at the joint is up to the callers;
    // these rows cover a slash on the path alone, on both and on neither.
    EXPECT_EQ(join_address("ws://h:1", "/ws/presence/"), "ws://h:1/ws/presence/");
    EXPECT_EQ(join_address("ws://h:1/", "/ws/gametable/17/"), "ws://h:1/ws/gametable/17/");
    EXPECT_EQ(join_address("ws://h:1", "ws/presence/"), "ws://h:1/ws/presence/");
}

}  // namespace
}  // namespace quorv::core::ws
