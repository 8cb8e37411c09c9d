/*
 * Cuts and rearranges address text by plain searching, without checking that it is a valid address
 * or domain.
 */
#include "core/oauth/redirect_text.hpp"

#include <vector>

namespace quorv::core::oauth {

std::string_view address_without_query(std::string_view address) {
    // With neither character present the search gives npos, and substr then returns the whole
    // address. The result views the caller's text.
    return address.substr(0, address.find_first_of("?#"));
}

std::string reversed_domain(std::string_view domain) {
    std::vector<std::string_view> labels;
    for (std::size_t start = 0;;) {
        const std::size_t dot = domain.find('.', start);
        labels.push_back(domain.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    std::string reversed;
    for (auto label = labels.rbegin(); label != labels.rend(); ++label) {
        // Testing the position as well keeps the dot after an empty first label: "com." becomes
        // ".com".
        if (!reversed.empty() || label != labels.rbegin()) reversed += '.';
        reversed += *label;
    }
    return reversed;
}

// "123.apps.example.com" with the domain "apps.example.com" gives "com.example.apps.123".
std::string reversed_client_id(std::string_view client_id, std::string_view domain) {
    std::string ending(1, '.');
    ending += domain;
    std::string identifier(client_id);
    // The search resumes where the text was erased, so an ending that follows directly is found
    // too.
    for (std::size_t at = identifier.find(ending); at != std::string::npos; at = identifier.find(ending, at)) {
        identifier.erase(at, ending.size());
    }
    std::string scheme = reversed_domain(domain);
    scheme += '.';
    scheme += identifier;
    return scheme;
}

}  // namespace quorv::core::oauth
