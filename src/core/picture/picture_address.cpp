/*
 * Decides whether an address may be fetched as a picture by having libcurl parse it and comparing
 * origins. origin_of is the common step: an address it cannot turn into scheme, host and port is
 * refused by both is_web_address and is_picture_address. has_scheme only looks at the text before
 * the first colon.
 */
#include "core/picture/picture_address.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>

namespace quorv::core::picture {

namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

struct Origin {
    std::string scheme;
    std::string host;
    std::string port;
    bool operator==(const Origin&) const = default;
};

// Schemes and host names ignore case, so both sides are lowered before they are compared.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The origin of an http or https address with a host, the default port filled in.
std::optional<Origin> origin_of(std::string_view url) {
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    const std::string text(url);
    // A NUL would end the C string early, and curl would judge a shorter address than the one
    // given. With flags 0 curl guesses no scheme, so "example.com/a.png" fails.
    if (!parsed || text.find('\0') != std::string::npos ||
        curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    std::string parts[3];
    const CURLUPart names[3] = {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT};
    for (int i = 0; i < 3; ++i) {
        char* value = nullptr;
        if (curl_url_get(parsed.get(), names[i], &value, CURLU_DEFAULT_PORT) != CURLUE_OK) return std::nullopt;
        parts[i] = lower(value);
        // curl allocates each part for the caller, and lower() has already copied it.
        curl_free(value);
    }
    if ((parts[0] != "http" && parts[0] != "https") || parts[1].empty()) return std::nullopt;
    return Origin{parts[0], parts[1], parts[2]};
}

}  // namespace

bool has_scheme(std::string_view text) {
    const auto colon = text.find(':');
    // A colon at 0 or 1 is no scheme: this is what sets "C:" apart from "data:".
    if (colon == std::string_view::npos || colon < 2) return false;
    if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), [](unsigned char c) {
        return std::isalnum(c) || c == '+' || c == '-' || c == '.';
    });
}

bool is_web_address(std::string_view url) { return origin_of(url).has_value(); }

bool is_picture_address(std::string_view url, std::string_view site) {
    const std::optional<Origin> origin = origin_of(url);
    if (!origin) return false;
    if (origin->scheme == "https") return true;
    const std::optional<Origin> home = site.empty() ? std::nullopt : origin_of(site);
    return home && *origin == *home;
}

}  // namespace quorv::core::picture
