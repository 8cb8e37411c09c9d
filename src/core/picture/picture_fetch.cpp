/*
 * Downloads one picture over HTTP and gives back its body, or throws PictureRefused with the
 * reason. The URL is checked before anything is sent; then a loop performs one request at a time,
 * and a redirect's target is resolved against the address that answered and checked by the same
 * rule before it is requested. One deadline, fixed before the first request, covers the whole
 * loop.
 */
#include "core/picture/picture_fetch.hpp"

#include <curl/curl.h>

#include <memory>

#include "core/http/ca_bundle.hpp"
#include "core/http/http_client.hpp"
#include "core/picture/picture_address.hpp"
#include "core/picture/picture_limits.hpp"

namespace quorv::core::picture {

namespace {

using Clock = std::chrono::steady_clock;

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

bool is_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// `location` read against the address that sent it; empty when it cannot be read.
std::string resolved(const std::string& base, const std::string& location) {
    // With the base already in the handle, libcurl takes the second URL as relative to it, so a
    // bare path in `location` keeps the base's scheme and host.
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_URL, location.c_str(), 0) != CURLUE_OK) {
        return {};
    }
    char* text = nullptr;
    if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) return {};
    std::string result(text);
    // libcurl allocated the text, so curl_free releases it, after the copy is made.
    curl_free(text);
    return result;
}

}  // namespace

std::string fetch_picture(const std::string& url, const std::string& site) {
    if (!is_picture_address(url, site)) throw PictureRefused("its address is not one pictures are taken from");
    const Clock::time_point due = Clock::now() + kDownloadTimeout;
    http::Request request;
    request.url = url;
    request.ca_bundle = http::ca_bundle_from_environment();
    request.max_body_bytes = kMaxPictureBytes;
    request.follows_redirects = false;  // each one is counted and checked here
    for (int redirects = 0;; ++redirects) {
        // Rounded up, so a last fraction of a millisecond counts as 1 ms and not as 0.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now());
        if (left.count() <= 0) throw PictureRefused("its download timed out");
        request.timeout = left;
        http::Response response;
        try {
            response = http::perform(request);
        } catch (const http::TransferError& error) {
            throw PictureRefused(std::string("its download failed: ") + error.what());
        }
        if (response.status == 200) return std::move(response.body);
        const auto location = http::find_header(response.headers, "Location");
        if (!is_redirect(response.status) || !location) {
            throw PictureRefused("the server answered " + std::to_string(response.status));
        }
        // Tested before the next request: with kMaxRedirects at 5, five redirects are followed and
        // a sixth is refused.
        if (redirects == kMaxRedirects) throw PictureRefused("it redirects too often");
        request.url = resolved(response.url.empty() ? request.url : response.url, *location);
        if (!is_picture_address(request.url, site)) {
            throw PictureRefused("it redirects to an address pictures are not taken from");
        }
    }
}

}  // namespace quorv::core::picture
