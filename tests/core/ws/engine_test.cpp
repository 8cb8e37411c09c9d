// The websocket engine against a small local server: upgrade header fields, frames in
// order both ways, pings and lost connections, and when it reconnects or gives up, over
// plain TCP and over TLS.
#include "core/ws/engine.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "local_ws_server.hpp"
#include "loopback_certificate.hpp"

namespace quorv::core::ws {
namespace {

using namespace std::chrono_literals;
using test::Behaviour;
using test::LocalWsServer;
using Kind = Ending::Kind;

// Records what the engine reports and answers each request for credentials.
class Recorder final : public EngineListener {
public:
    std::string url;
    std::vector<Header> headers;
    Engine* engine = nullptr;

    void credentials_needed() override {
        push("credentials");
        engine->connect(url, headers);
    }
    void opened() override { push("opened"); }
    void message(std::string&& text) override { push("message:" + text); }
    void ended(const Ending& ending, bool retrying) override {
        std::lock_guard lock(mutex_);
        endings_.push_back({ending, retrying});
        events_.push_back(retrying ? "retrying" : "ended");
        changed_.notify_all();
    }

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
    bool wait_count(const std::string& event, int n, std::chrono::milliseconds timeout = 5s) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout,
                                 [&] { return std::count(events_.begin(), events_.end(), event) >= n; });
    }

private:
    void push(std::string event) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
        changed_.notify_all();
    }
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> events_;
    std::vector<std::pair<Ending, bool>> endings_;
};

struct Client {
    Recorder recorder;
    Engine engine;
    Client(const LocalWsServer& server, std::chrono::milliseconds ping, std::vector<Header> headers = {},
           std::vector<int> final_codes = {1000}, std::string ca_bundle = {})
        : engine(EngineOptions{ping, std::move(final_codes), std::move(ca_bundle), 1000ms}, recorder) {
        recorder.url = server.url("/ws/presence/");
        recorder.headers = std::move(headers);
        recorder.engine = &engine;
    }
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
    const auto seen = server.upgrades().at(0);
    EXPECT_EQ(seen.target, "/ws/presence/");
    EXPECT_EQ(seen.headers.at("authorization"), "Bearer abc");
    EXPECT_EQ(seen.headers.at("x-session-id"), "s1");
    EXPECT_EQ(seen.headers.at("x-device-id"), "d1");
    EXPECT_EQ(seen.headers.at("host"), server.url("").substr(5));
}

TEST(EngineTest, FramesKeepTheirOrderAndSendsWaitForTheConnection) {
    LocalWsServer server({{Behaviour::Kind::Echo, 0, {}, {"hello"}}});
    Client client(server, 5s);
    client.engine.send("one");  // before the engine even runs
    client.engine.start();
    client.engine.send("two");
    ASSERT_TRUE(client.recorder.wait_count("opened", 1));
    client.engine.send("three");
    ASSERT_TRUE(client.recorder.wait_count("message:three", 1));
    const auto events = client.recorder.events();
    EXPECT_THAT(events, testing::ElementsAre("credentials", "opened", "message:hello", "message:one", "message:two",
                                             "message:three"));
}

TEST(EngineTest, ClosingSendsWhatWasQueuedThenANormalCloseFrame) {
    LocalWsServer server({Behaviour(Behaviour::Kind::Echo)});
    Client client(server, 5s);
    client.engine.start();
    ASSERT_TRUE(client.recorder.wait_count("opened", 1));
    client.engine.send("last words");
    client.engine.stop();
    client.engine.join();
    // The server answers the close frame before it records its code.
    for (int i = 0; i < 200 && server.client_close_codes().empty(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_THAT(server.received(), testing::ElementsAre("last words"));
    EXPECT_THAT(server.client_close_codes(), testing::ElementsAre(1000));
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
    EXPECT_EQ(client.recorder.endings().at(0).first.kind, Kind::Failed);
}

TEST(EngineTest, SilenceForAnIntervalAfterAPingIsALostConnection) {
    LocalWsServer server({{Behaviour::Kind::Silent}, {Behaviour::Kind::Echo}});
    Client client(server, 200ms);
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
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(client.recorder.count("retrying"), 0);
    EXPECT_EQ(server.connections(), 1);
}

struct EndingCase {
    const char* name;
    Behaviour behaviour;
    Kind kind;
    int code;
    bool retrying = false;
};

class EngineEndsForGood : public testing::TestWithParam<EndingCase> {};

TEST_P(EngineEndsForGood, WithoutAnotherAttempt) {
    const auto& param = GetParam();
    LocalWsServer server({param.behaviour, {Behaviour::Kind::Echo}});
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

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineEndsForGood,
    testing::Values(EndingCase{"NormalClose", {Behaviour::Kind::Close, 1000, "table_dissolved"}, Kind::ServerClosed, 1000},
                    EndingCase{"Kick", {Behaviour::Kind::Close, 4001, "signed in elsewhere"}, Kind::ServerClosed, 4001},
                    EndingCase{"Unauthorized", {Behaviour::Kind::Refuse, 401}, Kind::Refused, 401},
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

TEST_P(EngineTriesAgain, AfterABackOff) {
    LocalWsServer server({GetParam(), {Behaviour::Kind::Echo}});
    Client client(server, 200ms);
    client.engine.start();
    ASSERT_TRUE(client.recorder.wait_count("opened", GetParam().kind == Behaviour::Kind::Close ? 2 : 1));
    EXPECT_EQ(client.recorder.count("retrying"), 1);
    EXPECT_EQ(server.connections(), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineTriesAgain,
                         testing::Values(Behaviour{Behaviour::Kind::Refuse, 503}, Behaviour{Behaviour::Kind::Close, 1011},
                                         Behaviour{Behaviour::Kind::Close, 4002}),
                         [](const auto& info) {
                             return std::string(info.param.kind == Behaviour::Kind::Refuse ? "Refused" : "Closed") +
                                    std::to_string(info.param.code);
                         });

// Over TLS a server often cuts the connection after its close frame without close_notify;
// the close frame's code still decides, and only a connection dropped without one is
// tried again.
class EngineOverTls : public testing::TestWithParam<EndingCase> {};

TEST_P(EngineOverTls, TheServersCloseFrameDecidesHoweverTlsEnds) {
    const auto& param = GetParam();
    test::LoopbackCertificate certificate;
    LocalWsServer server({param.behaviour, {Behaviour::Kind::Echo}}, &certificate.server_context());
    Client client(server, 200ms, {}, {1000, 4001}, certificate.pem_file());
    client.engine.start();
    ASSERT_TRUE(client.recorder.wait_count(param.retrying ? "retrying" : "ended", 1));
    const auto [ending, retrying] = client.recorder.endings().at(0);
    EXPECT_EQ(ending.kind, param.kind) << ending.reason;
    EXPECT_EQ(ending.code, param.code);
    EXPECT_EQ(retrying, param.retrying);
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

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineOverTls,
    testing::Values(
        EndingCase{"KickThenCut", {Behaviour::Kind::CloseAndCut, 4001, "signed_in_elsewhere"}, Kind::ServerClosed, 4001},
        EndingCase{"DissolvedThenCut", {Behaviour::Kind::CloseAndCut, 1000, "table_dissolved"}, Kind::ServerClosed, 1000},
        EndingCase{"KickWithCloseNotify", {Behaviour::Kind::Close, 4001, "signed_in_elsewhere"}, Kind::ServerClosed, 4001},
        EndingCase{"ServerErrorThenCut", {Behaviour::Kind::CloseAndCut, 1011, "restarting"}, Kind::ServerClosed, 1011, true},
        EndingCase{"DroppedWithoutCloseFrame", {Behaviour::Kind::Drop}, Kind::Failed, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngineTest, NothingListeningIsTriedAgainUntilStopped) {
    std::string url;
    {
        LocalWsServer gone({Behaviour(Behaviour::Kind::Echo)});
        url = gone.url("/ws/presence/");
    }
    Recorder recorder;
    Engine engine(EngineOptions{100ms, {1000}, {}, 1000ms}, recorder);
    recorder.url = url;
    recorder.engine = &engine;
    engine.start();
    ASSERT_TRUE(recorder.wait_count("retrying", 3));
    engine.stop();
    engine.join();
    EXPECT_EQ(recorder.endings().back().first.kind, Kind::Stopped);
    EXPECT_FALSE(recorder.endings().back().second);
}

TEST(EngineTest, StopDuringAStalledUpgradeEndsAtOnce) {
    LocalWsServer server({Behaviour(Behaviour::Kind::Stall)});
    Client client(server, 30s);
    client.engine.start();
    ASSERT_TRUE(server.wait_connections(1, 5s));
    const auto asked = std::chrono::steady_clock::now();
    client.engine.stop();
    client.engine.join();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
    EXPECT_THAT(client.recorder.events(), testing::ElementsAre("credentials", "ended"));
}

TEST(EngineTest, AMalformedAddressEndsWithoutAttempts) {
    Recorder recorder;
    Engine engine(EngineOptions{100ms, {1000}, {}, 1000ms}, recorder);
    recorder.url = "http://127.0.0.1:1/ws/";
    recorder.engine = &engine;
    engine.start();
    ASSERT_TRUE(recorder.wait_count("ended", 1));
    EXPECT_EQ(recorder.endings().back().first.kind, Kind::Failed);
}

}  // namespace
}  // namespace quorv::core::ws
