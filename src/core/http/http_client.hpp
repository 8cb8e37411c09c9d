#pragma once
// One blocking HTTP(S) request over libcurl. Plain C++: callers release the GIL around it.
//
// The time-out bounds the whole request, redirects included, however the server paces its
// bytes. Redirects are followed only to the same scheme, host and port: the header fields
// and body of a request never go to another origin, whose redirect comes back as the
// answer. A body longer than the cap (once decoded) fails the request.
//
// Failures are told apart the way the server client reports them: no connection could be
// made (refused, unresolved, TLS failure, or the time-out ran out while connecting) is
// Connect; a server that accepted the connection but had not answered when the time-out
// ran out is Timeout; a transfer given up (abandon_transfers) is Abandoned; anything else (an
// oversize body included) is Other.
#include <chrono>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorv::core::http {

struct Header {
    std::string name;
    std::string value;
};

// One part of a multipart/form-data body; an empty filename makes a plain form field.
struct MultipartPart {
    std::string name;
    std::string filename;
    std::string content_type;
    std::string data;
};

struct Request {
    std::string method = "GET";
    std::string url;
    std::vector<Header> headers;
    std::optional<std::string> body;          // sent as it is
    std::vector<MultipartPart> multipart;     // used instead of body when not empty
    std::chrono::milliseconds timeout{10000}; // for the whole request, from the call to the last byte
    std::string ca_bundle;                    // the only trusted roots; empty: libcurl's default store
    std::size_t max_body_bytes = 16 << 20;    // of the decoded body
    bool follows_redirects = true;            // within the origin; otherwise every redirect is the answer
};

struct Response {
    long status = 0;
    std::vector<Header> headers;  // of the final response, in arrival order
    std::string body;             // decoded when the server compressed it
    std::string url;              // after the redirects followed
};

enum class FailureKind { Connect, Timeout, Abandoned, Other };

class TransferError : public std::runtime_error {
public:
    TransferError(FailureKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    [[nodiscard]] FailureKind kind() const { return kind_; }

private:
    FailureKind kind_;
};

// Sends the request and waits for the whole answer. Throws TransferError when no
// answer arrives; any HTTP status, 4xx and 5xx included, is a Response.
Response perform(const Request& request);

// Gives up every transfer of the process for good, once no answer is wanted any more (the
// program ends): those on their way end at once, and every later one fails at its start, each
// with Abandoned. Each extension module links its own copy of this library; every copy handed
// the same state (use_abandonment with another copy's abandonment_state()) gives up together.
void abandon_transfers();
void* abandonment_state();
void use_abandonment(void* state);

// Whether two header names are the same field: compared without regard to case.
bool same_header_name(std::string_view a, std::string_view b);

// The value of a response header, matched without regard to case.
std::optional<std::string> find_header(const std::vector<Header>& headers, std::string_view name);

}  // namespace quorv::core::http
