/*
 * Turns a Python call's method, address, headers and options into an http::Request, sends it and
 * wraps the answer as a Python reply. build_outgoing copies what it needs out of the Python
 * objects, so that send_released can run the transfer without the GIL. send_renewing_once adds a
 * single retry with a renewed token after a 401, and then changes the caller's request and headers
 * too.
 */
#include "netclient/outgoing.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/http/ca_bundle.hpp"
#include "core/http/header_value.hpp"
#include "netclient/replies.hpp"
#include "toolkit/threads.hpp"
#include "toolkit/token_renewal.hpp"

namespace quorv::netclient {

namespace http = core::http;

namespace {

// A header name or value as sent. A line break would start another field, so it is refused;
// the message names the field only, since a value may be a token.
std::string header_text(const py::handle& value, const std::string& field) {
    std::string text = py::isinstance<py::bytes>(value) ? value.cast<std::string>() : py::str(value).cast<std::string>();
    // The length is given because the set includes the NUL character, at which a plain literal
    // would end.
    if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
        throw py::value_error("Invalid header field " + field + ": it holds a line break");
    }
    return text;
}

// A header field's value, refused when the server would not receive it as it is.
std::string header_value(const py::handle& value, const std::string& field) {
    std::string text = header_text(value, field);
    if (!http::is_sendable_header_value(text)) {
        throw py::value_error("Invalid header field " + field +
                              ": it is not visible ASCII text with spaces only between its characters");
    }
    return text;
}

// Accepts an open file, text or bytes. A file is read whole into memory and text goes out as
// UTF-8; other content raises TypeError.
std::string content_bytes(const py::handle& content) {
    py::object data = py::hasattr(content, "read") ? content.attr("read")() : py::reinterpret_borrow<py::object>(content);
    if (py::isinstance<py::str>(data)) return data.cast<std::string>();
    return py::bytes(data).cast<std::string>();
}

// The spec is either bare content, which takes the part's name as its file name, or a tuple or
// list such as ("a.png", data, "image/png"). The names and the media type are written into header
// lines, so they pass through header_text.
http::MultipartPart file_part(const py::handle& name, const py::handle& spec) {
    http::MultipartPart part;
    part.name = header_text(name, "part name");
    if (py::isinstance<py::tuple>(spec) || py::isinstance<py::list>(spec)) {
        py::sequence members = py::reinterpret_borrow<py::sequence>(spec);
        if (members.size() < 2 || members.size() > 3) {
            throw py::value_error("a file part is (file name, content) or (file name, content, media type)");
        }
        part.filename = header_text(members[0], "file name");
        part.data = content_bytes(members[1]);
        if (members.size() == 3 && !members[2].is_none()) part.content_type = header_text(members[2], "media type");
    } else {
        part.filename = part.name;
        part.data = content_bytes(spec);
    }
    return part;
}

bool has_header(const http::Request& request, std::string_view name) {
    return http::find_header(request.headers, name).has_value();
}

}  // namespace

http::Request build_outgoing(const py::handle& method, const py::handle& url, const py::handle& headers,
                             const py::dict& options, double timeout_seconds) {
    http::Request request;
    request.method = py::str(method).cast<std::string>();
    request.url = py::str(url).cast<std::string>();
    // Whole milliseconds, the rest cut off: 30.0 seconds becomes 30000.
    request.timeout = std::chrono::milliseconds(static_cast<long long>(timeout_seconds * 1000.0));
    request.ca_bundle = http::ca_bundle_from_environment();
    for (py::handle item : headers.attr("items")()) {
        py::tuple field = py::reinterpret_borrow<py::tuple>(item);
        std::string name = header_text(field[0], "name");
        request.headers.push_back({name, header_value(field[1], name)});
    }

    py::object json_value = py::none();
    py::object files = py::none();
    // Options other than json and files are refused with the error Python gives for an unknown
    // keyword, so a misspelt one does not go unnoticed.
    for (auto [key, value] : options) {
        const auto name = py::str(key).cast<std::string>();
        if (name == "json") {
            json_value = py::reinterpret_borrow<py::object>(value);
        } else if (name == "files") {
            files = py::reinterpret_borrow<py::object>(value);
        } else {
            throw py::type_error("request() got an unexpected keyword argument '" + name + "'");
        }
    }
    // Files take precedence: when both are given, the JSON value is not sent. An empty set of
    // files counts as none.
    if (!files.is_none() && py::len(files) > 0) {
        for (py::handle item : files.attr("items")()) {
            py::tuple entry = py::reinterpret_borrow<py::tuple>(item);
            request.multipart.push_back(file_part(entry[0], entry[1]));
        }
    } else if (!json_value.is_none()) {
        // NaN and infinity have no form in JSON, so they raise ValueError here, before anything is
        // sent.
        py::object text = py::module_::import("json").attr("dumps")(json_value, py::arg("allow_nan") = false);
        request.body = text.cast<std::string>();
        // A Content-Type chosen by the caller is kept.
        if (!has_header(request, "Content-Type")) request.headers.push_back({"Content-Type", "application/json"});
    }
    return request;
}

// Other Python threads can run during the transfer, so the lambda touches nothing but the C++
// request. The reply object is made once the GIL is held again.
py::object send_released(const http::Request& request) {
    return make_server_reply(toolkit::without_gil([&request] { return http::perform(request); }));
}

namespace {

constexpr long kRefusedToken = 401;

// The access token the request carried, or "" when it carried none.
std::string bearer_sent(const http::Request& request) {
    constexpr std::string_view kScheme = "Bearer ";
    for (const http::Header& field : request.headers) {
        // "Bearer abc" gives "abc"; a field with another scheme is passed over.
        if (http::same_header_name(field.name, "Authorization") && field.value.starts_with(kScheme)) {
            return field.value.substr(kScheme.size());
        }
    }
    return {};
}

// Expects the token manager to hold the renewed token already. The Python headers are updated as
// well, so the caller's copy matches what is sent.
void carry_bearer(http::Request& request, const py::object& headers, const py::object& token_manager) {
    const py::object bearer = py::str("Bearer {}").format(token_manager.attr("access_token"));
    headers["Authorization"] = bearer;
    // The old field is removed first, so the request never carries two Authorization fields.
    std::erase_if(request.headers,
                  [](const http::Header& field) { return http::same_header_name(field.name, "Authorization"); });
    request.headers.push_back({"Authorization", header_value(bearer, "Authorization")});
}

}  // namespace

py::object send_renewing_once(const py::object& token_manager, http::Request& request, const py::object& headers) {
    // Taken from the request itself and before sending, since another thread may renew the
    // manager's token while this call is under way.
    const toolkit::SentToken sent = toolkit::token_sent(bearer_sent(request));
    py::object reply = send_released(request);
    // Renewal is attempted only after a 401. If it does not succeed, the caller gets that first
    // refusal.
    if (reply.attr("status_code").cast<long>() != kRefusedToken || !toolkit::renew_refused_token(token_manager, sent)) {
        return reply;
    }
    carry_bearer(request, headers, token_manager);
    // The second answer is returned whatever it is, even another 401, so the call cannot loop.
    return send_released(request);
}

}  // namespace quorv::netclient
