#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/http/http_client.hpp"
#include "local_server.hpp"

namespace quorv::core::http {
namespace {

using testing::Behaviour;
using testing::LocalServer;
using ::testing::HasSubstr;
using ::testing::StartsWith;

Request to(const std::string& url, std::string method = "GET") {
    Request request;
    request.method = std::move(method);
    request.url = url;
    request.timeout = std::chrono::milliseconds(1000);
    return request;
}

TEST(HttpClient, ReturnsStatusBodyAndHeadersOfAnyStatus) {
    for (int status : {200, 401, 500}) {
        LocalServer server(Behaviour::Answer, testing::http_answer(status, "{\"a\":1}", "X-Thing: yes\r\n"));
        Response response = perform(to(server.url("/api/x/")));
        EXPECT_EQ(response.status, status);
        EXPECT_EQ(response.body, "{\"a\":1}");
        EXPECT_EQ(find_header(response.headers, "x-thing"), "yes");
        EXPECT_EQ(response.url, server.url("/api/x/"));
    }
}

TEST(HttpClient, SendsMethodHeadersAndBodyAsGiven) {
    LocalServer server(Behaviour::Answer, testing::http_answer(200, ""));
    Request request = to(server.url("/login/"), "PATCH");
    request.headers = {{"Accept-Language", "zh-hans"}, {"Authorization", "Bearer t"}};
    request.body = R"({"k": "v"})";
    perform(request);
    const std::string sent = server.requests().at(0);
    EXPECT_THAT(sent, StartsWith("PATCH /login/ HTTP/1.1\r\n"));
    EXPECT_THAT(sent, HasSubstr("Accept-Language: zh-hans\r\n"));
    EXPECT_THAT(sent, HasSubstr("Authorization: Bearer t\r\n"));
    EXPECT_THAT(sent, HasSubstr("Content-Length: 10\r\n"));
    EXPECT_THAT(sent, ::testing::EndsWith("\r\n\r\n{\"k\": \"v\"}"));
    EXPECT_THAT(sent, ::testing::Not(HasSubstr("Expect:")));
}

TEST(HttpClient, PostWithoutBodySendsEmptyContent) {
    LocalServer server(Behaviour::Answer, testing::http_answer(200, ""));
    perform(to(server.url("/logout/"), "POST"));
    const std::string sent = server.requests().at(0);
    EXPECT_THAT(sent, StartsWith("POST /logout/ HTTP/1.1\r\n"));
    EXPECT_THAT(sent, HasSubstr("Content-Length: 0\r\n"));
    EXPECT_THAT(sent, ::testing::Not(HasSubstr("Content-Type")));
}

TEST(HttpClient, MultipartCarriesFileNameTypeAndBytes) {
    LocalServer server(Behaviour::Answer, testing::http_answer(200, ""));
    Request request = to(server.url("/avatar/"), "POST");
    request.multipart = {{"avatar", "me.png", "image/png", std::string("\x89PNG\0\1", 6)}};
    perform(request);
    const std::string sent = server.requests().at(0);
    EXPECT_THAT(sent, HasSubstr("Content-Type: multipart/form-data; boundary="));
    EXPECT_THAT(sent, HasSubstr("name=\"avatar\"; filename=\"me.png\""));
    EXPECT_THAT(sent, HasSubstr("Content-Type: image/png"));
    EXPECT_THAT(sent, HasSubstr(std::string("\x89PNG\0\1", 6)));
}

TEST(HttpClient, FailuresAreToldApart) {
    struct Case {
        const char* name;
        Behaviour behaviour;
        FailureKind expected;
    };
    for (const Case& c : {Case{"silent server", Behaviour::Silent, FailureKind::Timeout},
                          Case{"closed without answer", Behaviour::Close, FailureKind::Connect}}) {
        LocalServer server(c.behaviour);
        try {
            perform(to(server.url()));
            ADD_FAILURE() << c.name << ": no error";
        } catch (const TransferError& error) {
            EXPECT_EQ(error.kind(), c.expected) << c.name << ": " << error.what();
        }
    }
    try {
        perform(to("http://127.0.0.1:" + std::to_string(testing::closed_port()) + "/"));
        ADD_FAILURE() << "refused connection: no error";
    } catch (const TransferError& error) {
        EXPECT_EQ(error.kind(), FailureKind::Connect);
    }
}

TEST(HttpClient, TimeOutCountsFromTheLastByteNotFromTheStart) {
    // 40 bytes in pieces 300 ms apart take about 1.5 s, longer than the 1 s time-out,
    // but no wait between two pieces reaches it.
    const std::string body(40, 'x');
    LocalServer slow(Behaviour::Trickle, testing::http_answer(200, body));
    Response response = perform(to(slow.url()));
    EXPECT_EQ(response.body, body);

    LocalServer silent(Behaviour::Silent);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(perform(to(silent.url())), TransferError);
    // The 1 s time-out ends the wait within about a second of checks, not many seconds later.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST(HttpClient, AnAnswerLaterThanTheTimeOutIsATimeOutEveryTime) {
    // libcurl left alone can sleep through a short time-out while the peer says nothing.
    for (int attempt = 0; attempt < 8; ++attempt) {
        LocalServer late(Behaviour::Late, testing::http_answer(200, "late"));
        Request request = to(late.url(), "POST");
        request.body = R"({"email": "a@b.c"})";
        request.timeout = std::chrono::milliseconds(500);
        try {
            perform(request);
            ADD_FAILURE() << "attempt " << attempt << ": the late answer was taken";
        } catch (const TransferError& error) {
            EXPECT_EQ(error.kind(), FailureKind::Timeout) << "attempt " << attempt << ": " << error.what();
        }
    }
}

TEST(HttpClient, TlsFailureIsAConnectFailure) {
    // A plain-HTTP server spoken to over https fails the handshake.
    LocalServer server(Behaviour::Answer, testing::http_answer(200, "x"));
    std::string url = server.url();
    url.replace(0, 4, "https");
    try {
        perform(to(url));
        ADD_FAILURE() << "no error";
    } catch (const TransferError& error) {
        EXPECT_EQ(error.kind(), FailureKind::Connect) << error.what();
    }
}

}  // namespace
}  // namespace quorv::core::http
