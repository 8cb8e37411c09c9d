// The websocket engine against a small local server: upgrade header fields, frames in
// order both ways, pings and lost connections, and when it reconnects or gives up, over
// plain TCP and over TLS.
#include "core/ws/engine.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "local_ws_server.hpp"
#include "loopback_certificate.hpp"

namespace quorv::core::ws {
namespace {

using namespace std::chrono_literals;
using test::Behaviour;
using test::LocalWsServer;
using Kind = Ending::Kind;

// Records what the engine reports and answers each request for credentials; a request for a
// renewed token is answered with the next of `renewals_skipped` while there is one.
class Recorder final : public EngineListener {
public:
    // The four public fields are read inside credentials_needed without the mutex, so a test fills
    // them before it calls start().
    std::string url;
    std::vector<Header> headers;
    Engine* engine = nullptr;
    std::vector<Ending> renewals_skipped;

    // The request is recorded before it is answered, so its event comes before anything the answer
    // leads to. Each request gets one answer: connect, or skip_attempt with the reason why there
    // are no credentials.
    void credentials_needed(bool renew) override {
        push(renew ? "credentials:renew" : "credentials");
        if (renew && !renewals_skipped.empty()) {
            // Copied out before the erase, which would leave a reference to the first element
            // dangling.
            Ending why = renewals_skipped.front();
            renewals_skipped.erase(renewals_skipped.begin());
            return engine->skip_attempt(std::move(why));
        }
        engine->connect(url, headers);
    }
    void opened() override { push("opened"); }
    void message(std::string&& text) override { push("message:" + text); }
    void dropped(std::string&& text) override { push("dropped:" + text); }
    // Takes the lock itself instead of calling push, which would lock the same non-recursive mutex
    // again. Ending, event and time go in under one lock, so a test woken by "ended" or "retrying"
    // finds the matching entry in endings().
    void ended(const Ending& ending, bool retrying) override {
        std::lock_guard lock(mutex_);
        endings_.push_back({ending, retrying});
        events_.push_back(retrying ? "retrying" : "ended");
        times_.push_back(std::chrono::steady_clock::now());
        changed_.notify_all();
    }

    // Returns a copy made under the lock, so a test can look through it while the engine goes on
    // reporting.
    std::vector<std::string> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<std::pair<Ending, bool>> endings() const {
        std::lock_guard lock(mutex_);
        return endings_;
    }
    int count(const std::string& event) const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count(events_.begin(), events_.end(), event));
    }
    // How long the engine waited after each ending it retries before it asked for the next attempt.
    std::vector<std::chrono::steady_clock::duration> retry_waits() const {
        std::lock_guard lock(mutex_);
        std::vector<std::chrono::steady_clock::duration> waits;
        // Writing at + 1 < size() keeps an empty log from wrapping around, as size() - 1 would.
        // Only direct neighbours count, so a "retrying" that is still last in the log yields no
        // wait. The prefix matches both kinds of credentials request.
        for (std::size_t at = 0; at + 1 < events_.size(); ++at) {
            if (events_[at] == "retrying" && events_[at + 1].starts_with("credentials")) {
                waits.push_back(times_[at + 1] - times_[at]);
            }
        }
        return waits;
    }
    // Counts from the start of the log, not from the previous call: after one reconnection a test
    // waits for "opened" 2, not 1. An event that has already happened satisfies it at once, and
    // false means the timeout passed.
    bool wait_count(const std::string& event, int n, std::chrono::milliseconds timeout = 5s) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout,
                                 [&] { return std::count(events_.begin(), events_.end(), event) >= n; });
    }

private:
    void push(std::string event) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
        times_.push_back(std::chrono::steady_clock::now());
        changed_.notify_all();
    }
    // Mutable, like the condition variable, so that the const readers can lock and wait.
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> events_;
    // Has to grow together with events_, since retry_waits uses one index for both.
    std::vector<std::chrono::steady_clock::time_point> times_;  // of each event
    std::vector<std::pair<Ending, bool>> endings_;
};

// The recorder is declared before the engine because the engine is given a reference to it:
// members are built in this order and destroyed in reverse, so the recorder outlives the engine.
struct Client {
    Recorder recorder;
    Engine engine;
    // The first delay is 1000 ms and the cap 4000 ms, but the ping interval bounds the delay as
    // well. A test that passes a ping of 200 ms therefore sees its next attempt within about that
    // time, well inside the 5 s that wait_count allows.
    Client(const LocalWsServer& server, std::chrono::milliseconds ping, std::vector<Header> headers = {},
           std::vector<int> final_codes = {1000}, std::string ca_bundle = {},
           std::chrono::milliseconds handshake_timeout = 10s)
        : engine(EngineOptions{ping, std::move(final_codes), std::move(ca_bundle), 1000ms, 4000ms, 0.5,
                               handshake_timeout},
                 recorder) {
        // Set after the engine is built but before a test can start it, which is early enough
        // because credentials are asked for only once it runs.
        recorder.url = server.url("/ws/presence/");
        recorder.headers = std::move(headers);
        recorder.engine = &engine;
    }
    // Also runs when an ASSERT leaves the test early, so the engine is stopped and joined while
    // the recorder still exists. Some tests have already done both themselves, so a second stop
    // and join must do no harm.
    ~Client() {
        engine.stop();
        engine.join();
    }
};

TEST(EngineTest, UpgradeCarriesTheHeaderFieldsAndPath) {
    LocalWsServer server({Behaviour(Behaviour::Kind::Echo)});
    Client client(server, 5s, {{"Authorization", "Bearer abc"}, {"X-Session-ID", "s1"}, {"X-Device-ID", "d1"}});
    client.engine.start();
    ASSERT_TRUE(client.recorder.wait_count("opened", 1));
    // The lookups use at(), which throws on a missing entry and so fails the test instead of
    // reading past the end. The server keeps the field names in lower case.
    const auto seen = server.upgrades().at(0);
    EXPECT_EQ(seen.target, "/ws/presence/");
    EXPECT_EQ(seen.headers.at("authorization"), "Bearer abc");
    EXPECT_EQ(seen.headers.at("x-session-id"), "s1");
    EXPECT_EQ(seen.headers.at("x-device-id"), "d1");
    EXPECT_EQ(seen.headers.at("host"), server.url("").substr(5));
}

TEST(EngineTest, FramesKeepTheirOrderAndSendsWaitForTheConnection) {
    // A Behaviour lists its kind, a code, a reason and the texts the server sends by itself once
    // the connection is open. The greeting comes out ahead of the echoes here.
    LocalWsServer server({{Behaviour::Kind::Echo, 0, {}, {"hello"}}});
    Client client(server, 5s);
    client.engine.send("one");  // before the engine even runs
    client.engine.start();
    client.engine.send("two");
    ASSERT_TRUE(client.recorder.wait_count("opened", 1));
    client.engine.send("three");
    // Frames keep their order, so once the echo of the last one is back the earlier ones are in
    // the log too, and one wait is enough.
    ASSERT_TRUE(client.recorder.wait_count("message:three", 1));
    const auto events = client.recorder.events();
    EXPECT_THAT(events, testing::ElementsAre("credentials", "opened", "message:hello", "message:one", "message:two",
                                             "message:three"));
}

TEST(EngineTest, ASendBeforeTheFirstOpenWaitsThroughFailedAttempts) {
    // The server takes one behaviour per connection, in order. A 503 is no final refusal, so the
    // engine comes back, and since no connection has been open yet the queued frame is still meant
    // for the first one that opens.
    LocalWsServer server({{Behaviour::Kind::Refuse, 503}, {Behaviour::Kind::Echo}});
    Client client(server, 200ms);
    client.engine.send("early");
    client.engine.start();
    ASSERT_TRUE(client.recorder.wait_count("message:early", 1));
    EXPECT_THAT(server.received(), testing::ElementsAre("early"));
}

// A frame sent between two connections belonged to the one that ended: it is reported and
// never goes out on the next one.
TEST(EngineTest, ASendWhileReconnectingIsDroppedNotReplayed) {
    LocalWsServer server({{Behaviour::Kind::Drop}, {Behaviour::Kind::Echo}});
    Client client(server, 300ms);
    client.engine.start();
    // The frame must be sent after the loss is reported and before the next opening. The back-off
    // of at most 300 ms is that gap, so nothing slow belongs between this wait and the send.
    ASSERT_TRUE(client.recorder.wait_count("retrying", 1));
    client.engine.send("stale play");
    ASSERT_TRUE(client.recorder.wait_count("opened", 2));
    client.engine.send("fresh play");
    ASSERT_TRUE(client.recorder.wait_count("message:fresh play", 1));
    // The fresh frame's echo is already back, so a stale one sent ahead of it would have reached
    // the server by now and would show up here.
    EXPECT_THAT(server.received(), testing::ElementsAre("fresh play"));
    EXPECT_EQ(client.recorder.count("dropped:stale play"), 1);
}

TEST(EngineTest, ClosingSendsWhatWasQueuedThenANormalCloseFrame) {
    LocalWsServer server({Behaviour(Behaviour::Kind::Echo)});
    Client client(server, 5s);
    client.engine.start();
    ASSERT_TRUE(client.recorder.wait_count("opened", 1));
    // The stop follows at once, so the frame may still be in the queue when closing begins. The
    // engine has to write it out before its close frame.
    client.engine.send("last words");
    client.engine.stop();
    client.engine.join();
    // The server answers the close frame before it records its code.
    for (int i = 0; i < 200 && server.client_close_codes().empty(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_THAT(server.received(), testing::ElementsAre("last words"));
    EXPECT_THAT(server.client_close_codes(), testing::ElementsAre(1000));
    // A stop the client asked for has its own kind of ending and is reported without a retry,
    // although the server closes its side as well.
    EXPECT_EQ(client.recorder.endings().back().first.kind, Kind::Stopped);
    EXPECT_EQ(client.recorder.count("retrying"), 0);
}

TEST(EngineTest, ADroppedConnectionIsOpenedAgainWithFreshCredentials) {
    LocalWsServer server({{Behaviour::Kind::Drop, 0, {}, {"first"}}, {Behaviour::Kind::Echo, 0, {}, {"second"}}});
    Client client(server, 300ms);
    client.engine.start();
    ASSERT_TRUE(client.recorder.wait_count("message:second", 1));
    EXPECT_THAT(client.recorder.events(),
                testing::ElementsAre("credentials", "opened", "message:first", "retrying", "credentials", "opened",
                                     "message:second"));
    // A connection cut by the other end counts as Failed. Lost is kept for one that is still there
    // but has gone silent.
    EXPECT_EQ(client.recorder.endings().at(0).first.kind, Kind::Failed);
}

TEST(EngineTest, SilenceForAnIntervalAfterAPingIsALostConnection) {
    LocalWsServer server({{Behaviour::Kind::Silent}, {Behaviour::Kind::Echo}});
    Client client(server, 200ms);
    // Taken before start(), so the time measured includes connecting and can't fall below the two
    // intervals of 200 ms.
    const auto started = std::chrono::steady_clock::now();
    client.engine.start();
    ASSERT_TRUE(client.recorder.wait_count("retrying", 1));
    const auto lost_after = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(client.recorder.endings().at(0).first.kind, Kind::Lost);
    EXPECT_GE(lost_after, 400ms);  // a ping after one interval, silence for another
    EXPECT_LT(lost_after, 2s);
    EXPECT_TRUE(client.recorder.wait_count("opened", 2));
}

TEST(EngineTest, AnsweredPingsKeepAQuietConnectionOpen) {
    LocalWsServer server({Behaviour(Behaviour::Kind::Echo)});
    Client client(server, 100ms);
    client.engine.start();
    ASSERT_TRUE(client.recorder.wait_count("opened", 1));
    // Seven intervals. If the answers to pings didn't count as life, the connection would be given
    // up after about two, at 200 ms, and a retry would be in the log.
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(client.recorder.count("retrying"), 0);
    EXPECT_EQ(server.connections(), 1);
}

struct EndingCase {
    const char* name;
    Behaviour behaviour;
    Kind kind;
    int code;
    // Only the TLS cases read this. The rows of EngineEndsForGood leave it at false, which is what
    // that test demands anyway.
    bool retrying = false;
};

class EngineEndsForGood : public testing::TestWithParam<EndingCase> {};

TEST_P(EngineEndsForGood, WithoutAnotherAttempt) {
    const auto& param = GetParam();
    // The second behaviour would welcome another attempt, so an engine that wrongly came back
    // would be seen as a second connection rather than fail unnoticed.
    LocalWsServer server({param.behaviour, {Behaviour::Kind::Echo}});
    // Adds 4001 to the final close codes. The refusals 403 and 404 need no entry, since access
    // refused ends the engine whatever this list holds.
    Client client(server, 200ms, {}, {1000, 4001});
    client.engine.start();
    ASSERT_TRUE(client.recorder.wait_count("ended", 1));
    std::this_thread::sleep_for(600ms);  // three back-off intervals
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(client.recorder.count("retrying"), 0);
    const auto ending = client.recorder.endings().back().first;
    EXPECT_EQ(ending.kind, param.kind);
    EXPECT_EQ(ending.code, param.code);
}

// The row's name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores. In the row with the silence the server sends its close frame and then
// keeps the connection: the ending must still be the server's close with its code, not Lost.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineEndsForGood,
    testing::Values(EndingCase{"NormalClose", {Behaviour::Kind::Close, 1000, "table_dissolved"}, Kind::ServerClosed, 1000},
                    EndingCase{"Kick", {Behaviour::Kind::Close, 4001, "signed in elsewhere"}, Kind::ServerClosed, 4001},
                    EndingCase{"KickThenSilence", {Behaviour::Kind::CloseAndSilent, 4001, "signed in elsewhere"},
                               Kind::ServerClosed, 4001},
                    EndingCase{"Forbidden", {Behaviour::Kind::Refuse, 403}, Kind::Refused, 403},
                    EndingCase{"NotFound", {Behaviour::Kind::Refuse, 404}, Kind::Refused, 404}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngineTest, TheKickReasonComesWithItsCode) {
    LocalWsServer server({{Behaviour::Kind::Close, 4001, "signed in elsewhere"}});
    Client client(server, 5s, {}, {1000, 4001});
    client.engine.start();
    ASSERT_TRUE(client.recorder.wait_count("ended", 1));
    EXPECT_EQ(client.recorder.endings().back().first.reason, "signed in elsewhere");
}

class EngineTriesAgain : public testing::TestWithParam<Behaviour> {};

// The client keeps the default list of final codes, just 1000, so 1011 and 4002 both lead to
// another attempt.
TEST_P(EngineTriesAgain, AfterABackOff) {
    LocalWsServer server({GetParam(), {Behaviour::Kind::Echo}});
    Client client(server, 200ms);
    client.engine.start();
    // A connection closed with a code had been open before, so the second opening is the one after
    // the back-off. A refused upgrade never opens, and there the first "opened" already belongs to
    // the second attempt.
    ASSERT_TRUE(client.recorder.wait_count("opened", GetParam().kind == Behaviour::Kind::Close ? 2 : 1));
    EXPECT_EQ(client.recorder.count("retrying"), 1);
    EXPECT_EQ(server.connections(), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineTriesAgain,
                         testing::Values(Behaviour{Behaviour::Kind::Refuse, 503}, Behaviour{Behaviour::Kind::Close, 1011},
                                         Behaviour{Behaviour::Kind::Close, 4002}),
                         [](const auto& info) {
                             // Gives Refused503, Closed1011 and Closed4002. The code is needed to
                             // keep the two closed cases apart.
                             return std::string(info.param.kind == Behaviour::Kind::Refuse ? "Refused" : "Closed") +
                                    std::to_string(info.param.code);
                         });

// Over TLS a server often cuts the connection after its close frame without close_notify;
// the close frame's code still decides, and only a connection dropped without one is
// tried again.
class EngineOverTls : public testing::TestWithParam<EndingCase> {};

TEST_P(EngineOverTls, TheServersCloseFrameDecidesHoweverTlsEnds) {
    const auto& param = GetParam();
    // Declared first so that it is destroyed last: the server works with its TLS context and the
    // client is given its PEM file as the bundle of authorities to accept.
    test::LoopbackCertificate certificate;
    LocalWsServer server({param.behaviour, {Behaviour::Kind::Echo}}, &certificate.server_context());
    Client client(server, 200ms, {}, {1000, 4001}, certificate.pem_file());
    client.engine.start();
    ASSERT_TRUE(client.recorder.wait_count(param.retrying ? "retrying" : "ended", 1));
    // Looks at the first ending, not the last: a case that retries may have moved on by now, and
    // what is checked is how the engine judged the first connection.
    const auto [ending, retrying] = client.recorder.endings().at(0);
    EXPECT_EQ(ending.kind, param.kind) << ending.reason;
    EXPECT_EQ(ending.code, param.code);
    EXPECT_EQ(retrying, param.retrying);
    // Only a server's close has a reason the table knows. For a dropped connection the text comes
    // from the engine, so it is printed on failure but not compared.
    if (param.kind == Kind::ServerClosed) {
        EXPECT_EQ(ending.reason, param.behaviour.reason);
    }
    if (param.retrying) {
        EXPECT_TRUE(client.recorder.wait_count("opened", 2));
    } else {
        std::this_thread::sleep_for(600ms);  // three back-off intervals
        EXPECT_EQ(server.connections(), 1);
        EXPECT_EQ(client.recorder.count("retrying"), 0);
    }
}

// The cut after 1011 and the drop without a close frame both retry, but for different reasons: the
// first is a ServerClosed whose code isn't in the final list, the second is Failed and carries no
// code at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineOverTls,
    testing::Values(
        EndingCase{"KickThenCut", {Behaviour::Kind::CloseAndCut, 4001, "signed_in_elsewhere"}, Kind::ServerClosed, 4001},
        EndingCase{"DissolvedThenCut", {Behaviour::Kind::CloseAndCut, 1000, "table_dissolved"}, Kind::ServerClosed, 1000},
        EndingCase{"KickWithCloseNotify", {Behaviour::Kind::Close, 4001, "signed_in_elsewhere"}, Kind::ServerClosed, 4001},
        // No TCP end after the close frame: the silence after our ping ends it, with the kick.
        EndingCase{"KickThenSilence", {Behaviour::Kind::CloseAndSilent, 4001, "signed_in_elsewhere"}, Kind::ServerClosed,
                   4001},
        EndingCase{"ServerErrorThenCut", {Behaviour::Kind::CloseAndCut, 1011, "restarting"}, Kind::ServerClosed, 1011, true},
        EndingCase{"DroppedWithoutCloseFrame", {Behaviour::Kind::Drop}, Kind::Failed, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused access token is answered once with an attempt on a renewed one; each open
// connection allows that once more.
struct RenewalCase {
    // The plan holds the server's answer to each connection in turn, and renewals_skipped the
    // recorder's answers to the first requests for a renewed token. The events are the complete
    // log, and connections counts those that reached the server, which a skipped attempt doesn't.
    const char* name;
    std::vector<Behaviour> plan;
    std::vector<Ending> renewals_skipped;
    std::vector<std::string> events;
    int connections;
};

class EngineAfterARefusedToken : public testing::TestWithParam<RenewalCase> {};

TEST_P(EngineAfterARefusedToken, RenewsOnce) {
    const auto& param = GetParam();
    LocalWsServer server(param.plan);
    Client client(server, 200ms);
    // Set before start(), since the recorder consumes the list while the engine runs.
    client.recorder.renewals_skipped = param.renewals_skipped;
    client.engine.start();
    // A case either gives up or settles on an open connection, and its last expected event tells
    // which. For the second kind the test waits for as many openings as the table lists, so an
    // earlier one can't end the wait too soon.
    const bool ends = param.events.back() == "ended";
    ASSERT_TRUE(ends ? client.recorder.wait_count("ended", 1)
                     : client.recorder.wait_count("opened", static_cast<int>(std::count(
                                                               param.events.begin(), param.events.end(), "opened"))));
    EXPECT_THAT(client.recorder.events(), testing::ElementsAreArray(param.events));
    EXPECT_EQ(server.connections(), param.connections);
    if (ends) {
        // The final ending is the refusal of the token in each case that gives up, whether the
        // server refused it or the recorder passed on a refused renewal.
        EXPECT_EQ(client.recorder.endings().back().first.kind, Kind::Refused);
        EXPECT_EQ(client.recorder.endings().back().first.code, 401);
    }
}

const Behaviour kRefusedToken{Behaviour::Kind::Refuse, 401};
// Handed to skip_attempt, these two differ in kind: Refused with 401 ends the engine, while Failed
// leaves the need for a new token standing, so the engine backs off and asks for a renewal again.
const Ending kRenewalRefused{Kind::Refused, 401, "renewal refused"};
const Ending kRenewalUnreachable{Kind::Failed, 0, "renewal not reachable"};

// An empty {} is a default Behaviour, which accepts the connection. In the last row a refusal and
// a renewal lead to an opening, the drop leads to a plain request for credentials, and the next
// refusal may again be answered with a renewal, which makes four connections. A refused renewal
// leaves it at one, because no second attempt is made.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineAfterARefusedToken,
    testing::Values(
        RenewalCase{"TheRenewedTokenIsAccepted", {kRefusedToken, {}}, {},
                    {"credentials", "retrying", "credentials:renew", "opened"}, 2},
        RenewalCase{"RefusedAgainEndsForGood", {kRefusedToken, kRefusedToken, {}}, {},
                    {"credentials", "retrying", "credentials:renew", "ended"}, 2},
        RenewalCase{"ARefusedRenewalEndsWithoutAnotherAttempt", {kRefusedToken, {}}, {kRenewalRefused},
                    {"credentials", "retrying", "credentials:renew", "ended"}, 1},
        RenewalCase{"ARenewalThatCouldNotBeMadeIsAskedForAgain", {kRefusedToken, {}}, {kRenewalUnreachable},
                    {"credentials", "retrying", "credentials:renew", "retrying", "credentials:renew", "opened"}, 2},
        RenewalCase{"EachOpenAllowsOneRenewalAgain", {kRefusedToken, {Behaviour::Kind::Drop}, kRefusedToken, {}}, {},
                    {"credentials", "retrying", "credentials:renew", "opened", "retrying", "credentials", "retrying",
                     "credentials:renew", "opened"},
                    4}),
    [](const auto& info) { return std::string(info.param.name); });

// The handshake has a deadline of its own, far below the ping interval: a server that takes
// the connection and never answers is given up on and tried again, over TCP and over TLS.
class EngineHandshake : public testing::TestWithParam<bool> {};

TEST_P(EngineHandshake, AnUnansweredOpeningTimesOutApartFromThePingInterval) {
    test::LoopbackCertificate certificate;
    const bool secure = GetParam();
    // The first connection is accepted and left without an answer, the second one works. Under TLS
    // the client gets the certificate's file; for plain TCP both the context and the bundle are
    // left out.
    LocalWsServer server({{Behaviour::Kind::Stall}, {Behaviour::Kind::Echo}},
                         secure ? &certificate.server_context() : nullptr);
    // With a ping interval of 70 s, only the handshake deadline of 300 ms can produce an ending
    // inside the 3 s allowed below. The interval doesn't shorten the back-off here either, so the
    // next attempt may take up to the first delay of 1000 ms.
    Client client(server, 70s, {}, {1000}, secure ? certificate.pem_file() : std::string(), 300ms);
    const auto started = std::chrono::steady_clock::now();
    client.engine.start();
    ASSERT_TRUE(client.recorder.wait_count("retrying", 1, 3s));
    const auto gave_up_after = std::chrono::steady_clock::now() - started;
    EXPECT_GE(gave_up_after, 300ms);
    EXPECT_LT(gave_up_after, 2s);
    EXPECT_EQ(client.recorder.endings().at(0).first.kind, Kind::Failed);
    EXPECT_TRUE(client.recorder.wait_count("opened", 1, 5s));
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineHandshake, testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Tls" : "Tcp"); });

// The address of a server that is gone: every attempt fails at once.
std::string address_of_nothing() {
    // The server lives only until the return. Its address is read while it still has its port, and
    // by the time the caller uses the address nobody listens there.
    LocalWsServer gone({Behaviour(Behaviour::Kind::Echo)});
    return gone.url("/ws/presence/");
}

TEST(EngineTest, NothingListeningIsTriedAgainUntilStopped) {
    Recorder recorder;
    // Built without Client, which needs a running server for its address. The third option is the
    // empty bundle of authorities, and those after the first delay keep their defaults.
    Engine engine(EngineOptions{100ms, {1000}, {}, 1000ms}, recorder);
    recorder.url = address_of_nothing();
    recorder.engine = &engine;
    engine.start();
    ASSERT_TRUE(recorder.wait_count("retrying", 3));
    engine.stop();
    engine.join();
    EXPECT_EQ(recorder.endings().back().first.kind, Kind::Stopped);
    // The stop is reported with retrying false, even though each failure before it announced
    // another attempt.
    EXPECT_FALSE(recorder.endings().back().second);
}

// The delay before an attempt never passes the ping interval, however long the first delay
// and the cap are: a connection is back within one interval of its server.
TEST(EngineTest, TheDelayBeforeAnAttemptStaysWithinThePingInterval) {
    Recorder recorder;
    // Without jitter the delay is exactly its bound: the smallest of the first delay of 1000 ms,
    // the cap of 4000 ms and the interval of 100 ms.
    Engine engine(EngineOptions{100ms, {1000}, {}, 1000ms, 4000ms, 0.0}, recorder);
    recorder.url = address_of_nothing();
    recorder.engine = &engine;
    engine.start();
    // An EXPECT, so that after a timeout the engine is still stopped and joined below. Four
    // requests enclose three waits.
    EXPECT_TRUE(recorder.wait_count("credentials", 4, 3s));
    engine.stop();
    engine.join();
    const auto waits = recorder.retry_waits();
    EXPECT_GE(waits.size(), 3u);
    // The lower limit shows that the engine does pause between attempts and doesn't try again at
    // once.
    for (const auto wait : waits) {
        EXPECT_GE(wait, 100ms);
        EXPECT_LT(wait, 1000ms);  // the first delay, were it not bounded
    }
}

// Clients cut off together come back apart: engines made alike at the same moment each
// draw their own delays. Each waits up to 300 ms three times; were they seeded alike, their
// waits would differ only by the scheduler's few milliseconds in every round, while eight
// drawn apart come closer than 100 ms in all three rounds less than once in ten million runs.
TEST(EngineTest, EnginesMadeAlikeWaitApartBeforeTheirAttempts) {
    const std::string url = address_of_nothing();
    constexpr int kEngines = 8;
    constexpr std::size_t kRounds = 3;
    // Held by pointer because each engine refers to its recorder: a vector of the objects
    // themselves would move them as it grows.
    std::vector<std::unique_ptr<Recorder>> recorders;
    std::vector<std::unique_ptr<Engine>> engines;
    for (int n = 0; n < kEngines; ++n) {
        recorders.push_back(std::make_unique<Recorder>());
        // First delay and cap are both 300 ms, so the delay doesn't grow from round to round, and
        // a jitter of 1.0 lets it fall anywhere from nothing to 300 ms. The interval of 5 s is too
        // long to bound it.
        engines.push_back(std::make_unique<Engine>(EngineOptions{5s, {1000}, {}, 300ms, 300ms, 1.0}, *recorders[n]));
        recorders[n]->url = url;
        recorders[n]->engine = engines[n].get();
    }
    // Started in a loop of their own, after all are built, so that the engines begin as close
    // together as possible.
    for (auto& engine : engines) engine->start();
    // One request more than there are rounds, because a wait is complete only when the request
    // after it has been logged. This is also what lets at(round) below succeed.
    for (auto& recorder : recorders) ASSERT_TRUE(recorder->wait_count("credentials", kRounds + 1, 3s));
    for (auto& engine : engines) {
        engine->stop();
        engine->join();
    }
    std::chrono::steady_clock::duration widest{};
    for (std::size_t round = 0; round < kRounds; ++round) {
        std::vector<std::chrono::steady_clock::duration> waits;
        for (auto& recorder : recorders) waits.push_back(recorder->retry_waits().at(round));
        const auto [shortest, longest] = std::minmax_element(waits.begin(), waits.end());
        // Keeps the widest spread of the three rounds. One round in which the engines lie more
        // than 100 ms apart is enough; a single round could come out narrow by chance.
        widest = std::max(widest, *longest - *shortest);
    }
    EXPECT_GT(widest, 100ms) << "every engine waited alike in every round";
}

TEST(EngineTest, StopDuringAStalledUpgradeEndsAtOnce) {
    LocalWsServer server({Behaviour(Behaviour::Kind::Stall)});
    Client client(server, 30s);
    client.engine.start();
    // The upgrade is never answered, so the recorder gets no "opened" to wait for. The server's
    // own count tells that the engine is now in the middle of the handshake.
    ASSERT_TRUE(server.wait_connections(1, 5s));
    const auto asked = std::chrono::steady_clock::now();
    client.engine.stop();
    client.engine.join();
    // Neither the handshake's default 10 s nor the interval of 30 s would end the stall this
    // early, so the stop itself must break it off.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
    EXPECT_THAT(client.recorder.events(), testing::ElementsAre("credentials", "ended"));
}

TEST(EngineTest, AMalformedAddressEndsWithoutAttempts) {
    Recorder recorder;
    Engine engine(EngineOptions{100ms, {1000}, {}, 1000ms}, recorder);
    // Not a websocket scheme, so the address can't even be parsed. The kind is Failed as for a
    // server that can't be reached, but the engine must report "ended" and not "retrying", since
    // trying the same address again would fail the same way.
    recorder.url = "http://127.0.0.1:1/ws/";
    recorder.engine = &engine;
    engine.start();
    ASSERT_TRUE(recorder.wait_count("ended", 1));
    EXPECT_EQ(recorder.endings().back().first.kind, Kind::Failed);
}

}  // namespace
}  // namespace quorv::core::ws
