/*
 * Drives perform against a LocalServer on the loopback interface and checks both sides: the
 * Response or TransferError the caller gets, and the raw requests the server recorded. Any HTTP
 * status is a normal answer, while time-outs, connection trouble, oversized answers and endless
 * redirects are thrown with a FailureKind. The server stores a request before it answers, so a
 * test may read the list as soon as perform returns. Later tests cover limits that span a whole
 * call, and which redirects are followed and with what method and body.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <zlib.h>

#include <array>

#include "core/http/http_client.hpp"
#include "local_server.hpp"

namespace quorv::core::http {
namespace {

using testing::Behaviour;
using testing::LocalServer;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// `size` zero bytes in gzip: a few kilobytes per megabyte.
std::string gzipped_zeros(size_t size) {
    z_stream stream{};
    // A window of 15 bits is zlib's largest, and adding 16 asks for a gzip wrapper in place of the
    // zlib one.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    // The same 1 MiB block is fed in every round, so the full plain size is never held in memory.
    const std::string zeros(1 << 20, '\0');
    std::string out;
    char buffer[1 << 16];
    for (size_t done = 0; done < size; done += zeros.size()) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = static_cast<uInt>(std::min(zeros.size(), size - done));
        // The round that reaches `size` must finish the stream, or the gzip trailer would be
        // missing. For 256 MiB that is the round starting at 255 MiB.
        const int flush = done + zeros.size() >= size ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer means deflate may hold more, so it is called again until it leaves
        // space unused.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

// The 1 s time-out keeps failing cases short; tests that depend on timing set their own.
Request to(const std::string& url, std::string method = "GET") {
    Request request;
    request.method = std::move(method);
    request.url = url;
    request.timeout = std::chrono::milliseconds(1000);
    return request;
}

// A 401 or 500 must come back as a Response and not as an exception. The lower-case lookup shows
// that header names match without regard to case.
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
    // {"k": "v"} is 10 bytes with its blank, so the body must go out exactly as written.
    EXPECT_THAT(sent, HasSubstr("Content-Length: 10\r\n"));
    EXPECT_THAT(sent, ::testing::EndsWith("\r\n\r\n{\"k\": \"v\"}"));
    // libcurl can announce a body with "Expect: 100-continue" and wait for a go-ahead, which
    // LocalServer does not send.
    EXPECT_THAT(sent, ::testing::Not(HasSubstr("Expect:")));
}

// The explicit zero length tells the server that no body follows. libcurl would label posted data
// as a form by default, so the test also checks that no media type is sent.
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
    // The length is given because the bytes contain a NUL, at which a plain literal would be cut
    // to four bytes.
    request.multipart = {{"avatar", "me.png", "image/png", std::string("\x89PNG\0\1", 6)}};
    perform(request);
    const std::string sent = server.requests().at(0);
    EXPECT_THAT(sent, HasSubstr("Content-Type: multipart/form-data; boundary="));
    EXPECT_THAT(sent, HasSubstr("name=\"avatar\"; filename=\"me.png\""));
    EXPECT_THAT(sent, HasSubstr("Content-Type: image/png"));
    EXPECT_THAT(sent, HasSubstr(std::string("\x89PNG\0\1", 6)));
}

// A server that accepts and says nothing is a Timeout. One that closes without an answer counts as
// Connect, the same as a port where nobody listens.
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

TEST(HttpClient, TheTimeOutBoundsTheWholeRequestHoweverTheServerPacesIt) {
    // 40 bytes in pieces 300 ms apart take about 1.5 s: within a 3 s time-out.
    const std::string body(40, 'x');
    LocalServer slow(Behaviour::Trickle, testing::http_answer(200, body));
    Request request = to(slow.url());
    request.timeout = std::chrono::milliseconds(3000);
    EXPECT_EQ(perform(request).body, body);

    // 1600 bytes at that pace take a minute, though no wait between two pieces reaches 1 s.
    LocalServer dripping(Behaviour::Trickle, testing::http_answer(200, std::string(1600, 'x')));
    LocalServer silent(Behaviour::Silent);
    // The dripping server would defeat a limit that restarts with each piece, and the silent one a
    // limit checked only when data arrives. Both must end in the same Timeout.
    for (const LocalServer* server : {&dripping, &silent}) {
        const auto start = std::chrono::steady_clock::now();
        try {
            perform(to(server->url()));
            ADD_FAILURE() << "no error";
        } catch (const TransferError& error) {
            EXPECT_EQ(error.kind(), FailureKind::Timeout) << error.what();
        }
        // The 1 s time-out ends the call within about a second of checks, not a minute later.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    }
}

TEST(HttpClient, AnAnswerLaterThanTheTimeOutIsATimeOutEveryTime) {
    // libcurl left alone can sleep through a short time-out while the peer says nothing.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Late answers 1.5 s after it has read the request, a full second past the 500 ms allowed
        // here, so a slow machine does not blur the result.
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

TEST(HttpClient, ABodyOnceDecodedOrAHeadLongerThanTheCapIsAFailure) {
    struct Case {
        const char* name;
        std::string answer;
        size_t cap;
        bool fits;
    };
    const std::string bomb = gzipped_zeros(size_t{256} << 20);  // 256 MiB in about 250 kB
    std::string long_head;
    // Forty lines of 45 or 46 bytes make a head of 1830 bytes, well over the cap of 1000, while
    // the body is a single byte.
    for (int line = 0; line < 40; ++line) {
        long_head += "X-Padding-" + std::to_string(line) + ": " + std::string(30, 'p') + "\r\n";
    }
    // The cap counts decoded bytes. The compressed body of about 250 kB would pass a cap of
    // 1000000 as sent, but it unpacks to 268435456 bytes. A body of exactly the cap is still
    // accepted.
    for (const Case& c : {
             Case{"at the cap", testing::http_answer(200, std::string(1000, 'x')), 1000, true},
             Case{"one byte over", testing::http_answer(200, std::string(1001, 'x')), 1000, false},
             Case{"compressed over", testing::http_answer(200, bomb, "Content-Encoding: gzip\r\n"), 1000000, false},
             Case{"bomb with the default cap", testing::http_answer(200, bomb, "Content-Encoding: gzip\r\n"), 0, false},
             Case{"head over", testing::http_answer(200, "x", long_head), 1000, false},
             // Refused on its declared length, before the body is read.
             Case{"declared over", "HTTP/1.1 200 X\r\nContent-Length: 5000\r\nConnection: close\r\n\r\nxx", 1000,
                  false},
         }) {
        LocalServer server(Behaviour::Answer, c.answer);
        Request request = to(server.url());
        // A cap of 0 in the table leaves the default of Request in place.
        if (c.cap != 0) request.max_body_bytes = c.cap;
        try {
            const Response response = perform(request);
            EXPECT_TRUE(c.fits) << c.name << ": " << response.body.size() << " bytes taken";
        } catch (const TransferError& error) {
            EXPECT_FALSE(c.fits) << c.name << ": " << error.what();
            // An oversized answer is neither a time-out nor a connection failure, and its message
            // is what tells it from other failures of this kind.
            EXPECT_EQ(error.kind(), FailureKind::Other) << c.name;
            EXPECT_THAT(error.what(), HasSubstr("the answer is longer than")) << c.name;
        }
    }
}

// The body "moved" differs from the final "done", so a redirect mistaken for the answer shows up
// in the body check.
std::string redirect(int status, const std::string& location) {
    return testing::http_answer(status, "moved", "Location: " + location + "\r\n");
}

// Every method the client sends, after each redirect status: the method of the next request.
// A request that keeps its method sends its body (and its media type) again; one turned into a
// GET goes without them. Only a POST is turned into a GET by a 301, any method but HEAD by a
// 302 or 303, none by a 307 or 308.
TEST(HttpClient, ARedirectWithinTheOriginIsFollowedAsItsStatusSays) {
    // The order matters: `after` in each row is indexed by the same column.
    const std::array statuses{301, 302, 303, 307, 308};
    struct Row {
        const char* method;
        bool body;                           // the request carries one
        std::array<const char*, 5> after;    // the next request's method, after each of `statuses`
    };
    for (const Row& row : {Row{"GET", false, {"GET", "GET", "GET", "GET", "GET"}},
                           Row{"HEAD", false, {"HEAD", "HEAD", "HEAD", "HEAD", "HEAD"}},
                           Row{"POST", true, {"GET", "GET", "GET", "POST", "POST"}},
                           Row{"PUT", true, {"PUT", "GET", "GET", "PUT", "PUT"}},
                           Row{"PATCH", true, {"PATCH", "GET", "GET", "PATCH", "PATCH"}},
                           Row{"DELETE", true, {"DELETE", "GET", "GET", "DELETE", "DELETE"}}}) {
        for (std::size_t column = 0; column < statuses.size(); ++column) {
            const std::string redirected = row.after[column];
            // A body is repeated only if there was one and the method stayed. PUT after a 301
            // remains PUT and sends it again; PUT after a 302 becomes GET and does not.
            const bool body_again = row.body && redirected == row.method;
            SCOPED_TRACE(std::to_string(statuses[column]) + " after " + row.method);
            // The first request gets the redirect and the second the final answer.
            LocalServer server({redirect(statuses[column], "/moved/?x=1"), testing::http_answer(200, "done")});
            Request request = to(server.url("/login/"), row.method);
            request.headers = {{"X-Session-ID", "s-1"}};
            if (row.body) {
                request.headers.push_back({"Content-Type", "application/json"});
                request.body = R"({"password": "p"})";
            }
            const Response response = perform(request);
            EXPECT_EQ(response.status, 200);
            // An answer to HEAD has no body for the client, even though this server sends one.
            EXPECT_EQ(response.body, redirected == "HEAD" ? "" : "done");
            EXPECT_EQ(response.url, server.url("/moved/?x=1"));
            const std::vector<std::string> sent = server.requests();
            // Stops the test here if no second request came, since the checks below index sent[1].
            ASSERT_EQ(sent.size(), 2u);
            EXPECT_THAT(sent[1], StartsWith(redirected + " /moved/?x=1 HTTP/1.1\r\n"));
            // Headers other than the media type survive the redirect, even when the method
            // changes.
            EXPECT_THAT(sent[1], HasSubstr("X-Session-ID: s-1\r\n"));
            EXPECT_EQ(sent[1].find(R"({"password": "p"})") != std::string::npos, body_again);
            EXPECT_EQ(sent[1].find("Content-Type: application/json") != std::string::npos, body_again);
            // {"password": "p"} is 17 bytes.
            EXPECT_EQ(sent[1].find("Content-Length: 17\r\n") != std::string::npos, body_again);
        }
    }
}

// Each redirect of a chain acts on the request that met it: a body dropped once stays
// dropped, a method kept stays kept.
TEST(HttpClient, EachRedirectOfAChainActsOnTheRequestThatMetIt) {
    struct Case {
        const char* method;
        int first;
        int second;
        const char* last;  // the method of the third request
        bool body;         // sent with the third request
    };
    // The first case shows the rule: POST meets a 302 and becomes a GET without a body, then the
    // 307 keeps that GET and must not bring the POST or its body back. In the third, neither
    // status changes a PATCH, so its body arrives at the last stop.
    for (const Case& c : {Case{"POST", 302, 307, "GET", false}, Case{"PATCH", 303, 308, "GET", false},
                          Case{"PATCH", 301, 308, "PATCH", true}, Case{"PUT", 307, 302, "GET", false}}) {
        SCOPED_TRACE(std::string(c.method) + " through " + std::to_string(c.first) + " and " +
                     std::to_string(c.second));
        LocalServer server({redirect(c.first, "/one/"), redirect(c.second, "/two/"), testing::http_answer(200, "done")});
        Request request = to(server.url("/profile/"), c.method);
        request.headers = {{"Content-Type", "application/json"}};
        request.body = R"({"nickname": "Ada"})";
        EXPECT_EQ(perform(request).body, "done");
        const std::vector<std::string> sent = server.requests();
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_THAT(sent[2], StartsWith(std::string(c.last) + " /two/ HTTP/1.1\r\n"));
        EXPECT_EQ(sent[2].find(R"({"nickname": "Ada"})") != std::string::npos, c.body);
    }
}

// A redirect to another origin is returned to the caller as it stands, with its status and
// Location. Following it would hand the session header and the password to a different server.
TEST(HttpClient, ARedirectToAnotherOriginIsTheAnswerAndGetsNothing) {
    // Lives outside the loops, so the final check covers all 20 combinations of status and place.
    LocalServer elsewhere(Behaviour::Answer, testing::http_answer(200, "taken"));
    for (int status : {301, 302, 303, 307, 308}) {
        // Another port, scheme or host name (the same server behind it for the last two).
        for (const std::string& place : {elsewhere.url("/steal/"), std::string("https://127.0.0.1:1/steal/"),
                                         std::string("https://127.0.0.1:{port}/steal/"),
                                         std::string("http://localhost:{port}/steal/")}) {
            LocalServer server(Behaviour::Answer, redirect(status, place));
            // LocalServer fills in {port} in its answers, so the expected Location needs the same
            // replacement.
            const std::string target = testing::with_port(place, server.port());
            Request request = to(server.url("/login/"), "POST");
            request.headers = {{"X-Session-ID", "s-1"}, {"X-Device-ID", "d-1"}};
            request.body = R"({"password": "p"})";
            const Response response = perform(request);
            EXPECT_EQ(response.status, status) << target;
            EXPECT_EQ(find_header(response.headers, "location"), target);
            EXPECT_EQ(server.requests().size(), 1u) << target;
        }
    }
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST(HttpClient, TheTimeOutRunsFromTheCallThroughEveryRedirect) {
    // Each answer comes 1.5 s late: one fits the 2 s time-out, a redirect and its answer do not.
    LocalServer late(Behaviour::Late, {redirect(302, "/moved/"), testing::http_answer(200, "done")});
    // The first answer uses 1.5 s and leaves 0.5 s for the second, which again takes 1.5 s. A
    // time-out restarted at each redirect would let both through.
    Request request = to(late.url("/gameparams/"));
    request.timeout = std::chrono::milliseconds(2000);
    try {
        const Response response = perform(request);
        ADD_FAILURE() << "taken after the time-out: " << response.body;
    } catch (const TransferError& error) {
        EXPECT_EQ(error.kind(), FailureKind::Timeout) << error.what();
    }
    // Two requests prove that the redirect was followed and that time ran out while waiting for
    // the second answer.
    EXPECT_EQ(late.requests().size(), 2u);
}

TEST(HttpClient, EndlessRedirectsWithinTheOriginEndInAFailure) {
    // With a single answer in its list, the server repeats the same redirect for every request.
    LocalServer server(Behaviour::Answer, redirect(302, "/again/"));
    try {
        perform(to(server.url()));
        ADD_FAILURE() << "no error";
    } catch (const TransferError& error) {
        EXPECT_EQ(error.kind(), FailureKind::Other);
        EXPECT_THAT(error.what(), HasSubstr("redirects"));
    }
    // The first request and 30 followed redirects; the next redirect ends the call.
    EXPECT_EQ(server.requests().size(), 31u);
}

TEST(HttpClient, TlsFailureIsAConnectFailure) {
    // A plain-HTTP server spoken to over https fails the handshake.
    LocalServer server(Behaviour::Answer, testing::http_answer(200, "x"));
    std::string url = server.url();
    // Replaces the four characters of "http", leaving host and port as they were.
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
