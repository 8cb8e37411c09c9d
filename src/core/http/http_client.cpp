#include "core/http/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace quorv::core::http {

namespace {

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

size_t collect_body(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

std::string trim(std::string_view text) {
    auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos) return {};
    auto end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(begin, end - begin + 1));
}

// Ends a transfer when no byte has moved either way for the whole time-out, as a read
// time-out does. libcurl calls watch_idle while bytes move; run_transfer wakes at the
// watch's deadline, since libcurl alone may sleep through it while the peer is silent.
struct IdleWatch {
    std::chrono::steady_clock::duration limit;
    std::chrono::steady_clock::time_point last_activity = std::chrono::steady_clock::now();
    curl_off_t downloaded = 0;
    curl_off_t uploaded = 0;

    void saw_activity() { last_activity = std::chrono::steady_clock::now(); }
    [[nodiscard]] std::chrono::steady_clock::duration left() const {
        return limit - (std::chrono::steady_clock::now() - last_activity);
    }
};

struct HeaderSink {
    std::vector<Header>* headers;
    IdleWatch* idle;  // header lines count as activity; libcurl's counters only count the body
};

// Keeps only the headers of the last response when redirects or 100-continue come first.
size_t collect_header(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<HeaderSink*>(user);
    sink->idle->saw_activity();
    std::vector<Header>* headers = sink->headers;
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        headers->clear();
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        headers->push_back({trim(line.substr(0, colon)), trim(line.substr(colon + 1))});
    }
    return size * count;
}

int watch_idle(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto* watch = static_cast<IdleWatch*>(user);
    const auto now = std::chrono::steady_clock::now();
    if (dlnow != watch->downloaded || ulnow != watch->uploaded) {
        watch->downloaded = dlnow;
        watch->uploaded = ulnow;
        watch->saw_activity();
        return 0;
    }
    if (now - watch->last_activity < watch->limit) return 0;
    return 1;
}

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
        case CURLE_ABORTED_BY_CALLBACK:  // only the idle watch aborts
            return ever_connected(curl, needs_tls) ? FailureKind::Timeout : FailureKind::Connect;
        default:
            return FailureKind::Other;
    }
}

// curl_easy_perform, but never waiting past the idle watch's deadline.
CURLcode run_transfer(CURL* easy, IdleWatch& idle) {
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), easy) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
    CURLcode result = CURLE_OK;
    for (int running = 1; running > 0;) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) break;
        if (idle.left() <= std::chrono::steady_clock::duration::zero()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        const auto left_ms = std::chrono::ceil<std::chrono::milliseconds>(idle.left()).count();
        curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(std::clamp<long long>(left_ms, 1, 1000)), nullptr);
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) result = message->data.result;
    }
    curl_multi_remove_handle(multi.get(), easy);
    return result;
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

}  // namespace

std::optional<std::string> find_header(const std::vector<Header>& headers, std::string_view name) {
    for (const Header& header : headers) {
        if (std::equal(header.name.begin(), header.name.end(), name.begin(), name.end(),
                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                   std::tolower(static_cast<unsigned char>(b)); })) {
            return header.value;
        }
    }
    return std::nullopt;
}

Response perform(const Request& request) {
    global_init_once();
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) throw TransferError(FailureKind::Other, "could not create an HTTP handle");
    CURL* h = curl.get();

    Response response;
    IdleWatch idle{request.timeout};
    char error_text[CURL_ERROR_SIZE] = {};
    const std::string method = upper(request.method);
    const bool needs_tls = request.url.starts_with("https://");
    const long timeout_ms = static_cast<long>(request.timeout.count());

    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 30L);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &watch_idle);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &idle);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &response.body);
    HeaderSink header_sink{&response.headers, &idle};
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &collect_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &header_sink);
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
    for (const Header& header : request.headers) add_header(header.name + ": " + header.value);
    add_header("Expect:");  // no 100-continue round trip for larger bodies
    // A body goes without a media type unless the caller names one (libcurl would add a form type).
    if (request.multipart.empty() && !find_header(request.headers, "Content-Type")) add_header("Content-Type:");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, header_list.get());

    std::unique_ptr<curl_mime, MimeDeleter> mime;
    static const std::string kNoBody;
    const bool sends_body = request.body || method == "POST" || method == "PUT" || method == "PATCH";
    if (!request.multipart.empty()) {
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
        const std::string& body = request.body ? *request.body : kNoBody;
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
    } else if (method == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }
    // The method libcurl sends for this set-up; any other is named explicitly.
    const char* natural = (sends_body || !request.multipart.empty()) ? "POST" : method == "HEAD" ? "HEAD" : "GET";
    if (method != natural) curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());

    CURLcode code = run_transfer(h, idle);
    if (code != CURLE_OK) {
        std::string message = error_text[0] != '\0' ? error_text : curl_easy_strerror(code);
        throw TransferError(classify(code, h, needs_tls), message);
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    char* final_url = nullptr;
    curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &final_url);
    if (final_url != nullptr) response.url = final_url;
    return response;
}

}  // namespace quorv::core::http
