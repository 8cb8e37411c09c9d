#include "core/http/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quorv::core::http {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMaxRedirects = 30;

void global_init_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MimeDeleter {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

std::string trim(std::string_view text) {
    auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos) return {};
    auto end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(begin, end - begin + 1));
}

// Where libcurl's callbacks put the answer. No exception may unwind through libcurl: an
// answer over the cap, or memory running out, ends the transfer with a note of why.
struct Sink {
    enum class Stop { None, Oversize, OutOfMemory };

    Response* response;
    std::size_t cap;
    std::size_t header_bytes = 0;
    Stop stop = Stop::None;

    // False (and the reason noted) when `length` more bytes of `used` would pass the cap.
    bool fits(std::size_t used, std::size_t length) {
        if (used <= cap && length <= cap - used) return true;
        stop = Stop::Oversize;
        return false;
    }
};

size_t collect_body(char* data, size_t size, size_t count, void* user) noexcept {
    auto* sink = static_cast<Sink*>(user);
    const size_t length = size * count;
    std::string& body = sink->response->body;
    if (!sink->fits(body.size(), length)) return 0;
    try {
        body.append(data, length);
    } catch (...) {
        sink->stop = Sink::Stop::OutOfMemory;
        return 0;
    }
    return length;
}

// Keeps only the headers of the last response when 100-continue comes first. The head's
// bytes count against the cap as well.
size_t collect_header(char* data, size_t size, size_t count, void* user) noexcept {
    auto* sink = static_cast<Sink*>(user);
    const size_t length = size * count;
    if (!sink->fits(sink->header_bytes, length)) return 0;
    sink->header_bytes += length;
    try {
        std::vector<Header>& headers = sink->response->headers;
        std::string_view line(data, length);
        if (line.starts_with("HTTP/")) {
            headers.clear();
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            headers.push_back({trim(line.substr(0, colon)), trim(line.substr(colon + 1))});
        }
    } catch (...) {
        sink->stop = Sink::Stop::OutOfMemory;
        return 0;
    }
    return length;
}

// The end of the whole request, redirects included.
struct Deadline {
    Clock::time_point due;

    [[nodiscard]] Clock::duration left() const { return due - Clock::now(); }
    // What is left in whole milliseconds, at least one.
    [[nodiscard]] long left_ms() const {
        return static_cast<long>(std::max<long long>(std::chrono::ceil<std::chrono::milliseconds>(left()).count(), 1));
    }
};

bool ever_connected(CURL* curl, bool needs_tls) {
    curl_off_t connect_us = 0;
    curl_off_t tls_us = 0;
    curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connect_us);
    curl_easy_getinfo(curl, CURLINFO_APPCONNECT_TIME_T, &tls_us);
    return connect_us > 0 && (!needs_tls || tls_us > 0);
}

FailureKind classify(CURLcode code, CURL* curl, bool needs_tls) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            return FailureKind::Connect;
        case CURLE_OPERATION_TIMEDOUT:
            return ever_connected(curl, needs_tls) ? FailureKind::Timeout : FailureKind::Connect;
        default:
            return FailureKind::Other;
    }
}

// The transfers on their way, each waiting in its own multi handle's poll, and whether they
// are given up. Never destroyed: other copies of this library may hold it.
struct Abandonment {
    std::mutex mutex;
    std::atomic<bool> abandoned{false};
    std::vector<CURLM*> waiting;  // guarded by mutex
};

std::atomic<Abandonment*> shared_abandonment{nullptr};

Abandonment& abandonment() {
    static auto* const own = new Abandonment;
    Abandonment* shared = shared_abandonment.load();
    return shared != nullptr ? *shared : *own;
}

// A multi handle known to abandon_transfers while the transfer runs, so that it can wake it.
class WaitingTransfer {
public:
    WaitingTransfer(Abandonment& state, CURLM* multi) : state_(state), multi_(multi) {
        std::lock_guard lock(state_.mutex);
        state_.waiting.push_back(multi_);
    }
    ~WaitingTransfer() {
        std::lock_guard lock(state_.mutex);
        std::erase(state_.waiting, multi_);
    }
    WaitingTransfer(const WaitingTransfer&) = delete;
    WaitingTransfer& operator=(const WaitingTransfer&) = delete;

private:
    Abandonment& state_;
    CURLM* multi_;
};

// curl_easy_perform, but never waiting past the deadline: libcurl alone may sleep through
// it while the peer is silent. Nothing when the transfer was given up.
std::optional<CURLcode> run_transfer(CURL* easy, const Deadline& deadline) {
    Abandonment& state = abandonment();
    if (state.abandoned.load()) return std::nullopt;
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), easy) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
    std::optional<CURLcode> result = CURLE_OK;
    {
        const WaitingTransfer waiting(state, multi.get());
        for (int running = 1; running > 0;) {
            if (state.abandoned.load()) {
                result = std::nullopt;
                break;
            }
            if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
                result = CURLE_FAILED_INIT;
                break;
            }
            if (running == 0) break;
            // libcurl's own time-out, set to the same deadline, ends the transfer here as well;
            // this check keeps the deadline whatever libcurl's timers do.
            if (deadline.left() <= Clock::duration::zero()) {
                result = CURLE_OPERATION_TIMEDOUT;
                break;
            }
            curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(std::min(deadline.left_ms(), 1000L)), nullptr);
        }
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
        if (result && message->msg == CURLMSG_DONE && message->easy_handle == easy) result = message->data.result;
    }
    curl_multi_remove_handle(multi.get(), easy);
    return result;
}

// "scheme|host|port|" of an address, in lower case with the default port filled in; empty
// when it cannot be read.
std::string origin_of(const std::string& url) {
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
    std::string origin;
    for (CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
        char* text = nullptr;
        if (curl_url_get(parsed.get(), part, &text, CURLU_DEFAULT_PORT) != CURLUE_OK) return {};
        origin += lower(text) + "|";
        curl_free(text);
    }
    return origin;
}

bool is_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One request of the chain that redirects make.
struct Hop {
    std::string method;
    std::string url;
    bool with_body = true;  // the request's body or parts; dropped when a redirect turns it into a GET
};

// The request a redirect asks for: 303 and 302 (and 301 after a POST) turn into a GET
// without the body, a HEAD staying a HEAD; 307 and 308 repeat the request as it was.
Hop redirected(const Hop& hop, long status, std::string location) {
    Hop next{hop.method, std::move(location), hop.with_body};
    const bool to_get = status == 303 || status == 302 || (status == 301 && hop.method == "POST");
    if (to_get && hop.method != "HEAD") {
        next.method = "GET";
        next.with_body = false;
    }
    return next;
}

// Sends one hop, with what is left of the deadline. `redirect_to` gets the address a
// redirecting answer names, resolved against the hop's own.
Response perform_hop(const Request& request, const Hop& hop, const Deadline& deadline, std::string& redirect_to) {
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) throw TransferError(FailureKind::Other, "could not create an HTTP handle");
    CURL* h = curl.get();

    Response response;
    Sink sink{&response, request.max_body_bytes};
    char error_text[CURL_ERROR_SIZE] = {};
    const std::string& method = hop.method;
    const bool needs_tls = hop.url.starts_with("https://");
    const long left_ms = deadline.left_ms();

    curl_easy_setopt(h, CURLOPT_URL, hop.url.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, left_ms);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, left_ms);
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_body_bytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &collect_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &sink);
    if (!request.ca_bundle.empty()) {
        // The bundle is then the only trust: no system certificate folder besides it.
        curl_easy_setopt(h, CURLOPT_CAINFO, request.ca_bundle.c_str());
        curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
    }

    std::unique_ptr<curl_slist, SlistDeleter> header_list;
    auto add_header = [&header_list](const std::string& line) {
        curl_slist* grown = curl_slist_append(header_list.get(), line.c_str());
        if (grown == nullptr) throw TransferError(FailureKind::Other, "out of memory for headers");
        header_list.release();
        header_list.reset(grown);
    };
    const auto is_content_type = [](const Header& header) { return lower(header.name) == "content-type"; };
    for (const Header& header : request.headers) {
        if (hop.with_body || !is_content_type(header)) add_header(header.name + ": " + header.value);
    }
    add_header("Expect:");  // no 100-continue round trip for larger bodies
    // A body goes without a media type unless the caller names one (libcurl would add a form type).
    if (request.multipart.empty() && !find_header(request.headers, "Content-Type")) add_header("Content-Type:");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, header_list.get());

    std::unique_ptr<curl_mime, MimeDeleter> mime;
    static const std::string kNoBody;
    const bool multipart = hop.with_body && !request.multipart.empty();
    const bool sends_body =
        (hop.with_body && request.body) || method == "POST" || method == "PUT" || method == "PATCH";
    if (multipart) {
        mime.reset(curl_mime_init(h));
        for (const MultipartPart& part : request.multipart) {
            curl_mimepart* field = curl_mime_addpart(mime.get());
            curl_mime_name(field, part.name.c_str());
            curl_mime_data(field, part.data.data(), part.data.size());
            if (!part.filename.empty()) curl_mime_filename(field, part.filename.c_str());
            if (!part.content_type.empty()) curl_mime_type(field, part.content_type.c_str());
        }
        curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get());
    } else if (sends_body) {
        const std::string& body = hop.with_body && request.body ? *request.body : kNoBody;
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
    } else if (method == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }
    // The method libcurl sends for this set-up; any other is named explicitly.
    const char* natural = (sends_body || multipart) ? "POST" : method == "HEAD" ? "HEAD" : "GET";
    if (method != natural) curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());

    const std::optional<CURLcode> outcome = run_transfer(h, deadline);
    if (!outcome) throw TransferError(FailureKind::Abandoned, "the transfer was given up: no answer is wanted any more");
    const CURLcode code = *outcome;
    if (sink.stop == Sink::Stop::Oversize || code == CURLE_FILESIZE_EXCEEDED) {
        throw TransferError(FailureKind::Other,
                            "the answer is longer than " + std::to_string(request.max_body_bytes) + " bytes");
    }
    if (sink.stop == Sink::Stop::OutOfMemory) throw TransferError(FailureKind::Other, "out of memory for the answer");
    if (code != CURLE_OK) {
        std::string message = error_text[0] != '\0' ? error_text : curl_easy_strerror(code);
        throw TransferError(classify(code, h, needs_tls), message);
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    char* final_url = nullptr;
    curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &final_url);
    if (final_url != nullptr) response.url = final_url;
    char* location = nullptr;
    if (is_redirect(response.status)) curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location);
    redirect_to = location != nullptr ? location : "";
    return response;
}

}  // namespace

bool same_header_name(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::optional<std::string> find_header(const std::vector<Header>& headers, std::string_view name) {
    for (const Header& header : headers) {
        if (same_header_name(header.name, name)) return header.value;
    }
    return std::nullopt;
}

void abandon_transfers() {
    Abandonment& state = abandonment();
    std::lock_guard lock(state.mutex);
    state.abandoned.store(true);
    // Wakes the poll each transfer waits in, or the next one it enters.
    for (CURLM* multi : state.waiting) curl_multi_wakeup(multi);
}

void* abandonment_state() { return &abandonment(); }

void use_abandonment(void* state) { shared_abandonment.store(static_cast<Abandonment*>(state)); }

Response perform(const Request& request) {
    global_init_once();
    const Deadline deadline{Clock::now() + request.timeout};
    const std::string origin = origin_of(request.url);
    Hop hop{upper(request.method), request.url};
    for (int followed = 0;; ++followed) {
        std::string location;
        Response response = perform_hop(request, hop, deadline, location);
        // A redirect to another origin is not followed: it is the answer.
        if (!request.follows_redirects || location.empty() || origin.empty() || origin_of(location) != origin) {
            return response;
        }
        if (followed == kMaxRedirects) {
            throw TransferError(FailureKind::Other, "more than " + std::to_string(kMaxRedirects) + " redirects");
        }
        hop = redirected(hop, response.status, std::move(location));
    }
}

}  // namespace quorv::core::http
