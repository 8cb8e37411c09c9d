/*
 * Gives Python two kinds of reply that endpoint methods read alike through `status_code` and
 * `json()`: ServerReply for an answer that came, and FakeResponse, with status 0, for a call that
 * got none. A ServerReply takes over the transfer's response and keeps the raw body, which is
 * decoded and parsed anew at each access. Its header fields are shown as a read-only mapping.
 * register_replies has to run first, because converting a ServerReply to Python needs its class
 * registered and offline answers look FakeResponse up in the module.
 */
#include "netclient/replies.hpp"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "netclient/reading.hpp"
#include "toolkit/class_builder.hpp"

namespace quorv::netclient {

namespace http = core::http;

namespace {

// The casts matter: std::tolower is undefined for a negative char. With both ends given,
// std::equal also returns false for names of different length.
bool same_name(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The reply's header fields, looked up without regard to case. Repeated fields read as
// their values joined by ", ".
class ReplyHeaders {
public:
    // The first occurrence fixes the spelling and the place in the order. "Vary: A" followed by
    // "vary: B" leaves one field, "Vary", with the value "A, B".
    explicit ReplyHeaders(std::vector<http::Header> fields) {
        for (auto& field : fields) {
            auto known = std::find_if(fields_.begin(), fields_.end(),
                                      [&](const http::Header& h) { return same_name(h.name, field.name); });
            if (known == fields_.end()) {
                fields_.push_back(std::move(field));
            } else {
                known->value += ", " + field.value;
            }
        }
    }

    // The pointer refers into `fields_`, which does not change after construction, so it stays
    // valid as long as this object does.
    [[nodiscard]] const http::Header* find(const std::string& name) const {
        auto it = std::find_if(fields_.begin(), fields_.end(),
                               [&](const http::Header& h) { return same_name(h.name, name); });
        return it == fields_.end() ? nullptr : &*it;
    }

    // A missing name raises KeyError, as a Python mapping does for `headers[name]`; `get` returns
    // the fallback instead.
    [[nodiscard]] py::str get_item(const std::string& name) const {
        if (const http::Header* field = find(name)) return py::str(field->value);
        throw py::key_error(name);
    }

    [[nodiscard]] py::object get(const std::string& name, py::object fallback) const {
        if (const http::Header* field = find(name)) return py::str(field->value);
        return fallback;
    }

    [[nodiscard]] py::list names() const {
        py::list out;
        for (const auto& field : fields_) out.append(py::str(field.name));
        return out;
    }

    [[nodiscard]] py::list values() const {
        py::list out;
        for (const auto& field : fields_) out.append(py::str(field.value));
        return out;
    }

    [[nodiscard]] py::list items() const {
        py::list out;
        for (const auto& field : fields_) out.append(py::make_tuple(field.name, field.value));
        return out;
    }

    [[nodiscard]] size_t size() const { return fields_.size(); }

private:
    std::vector<http::Header> fields_;
};

// The charset named by the Content-Type field, or empty.
std::string charset_of(const std::vector<http::Header>& headers) {
    auto content_type = http::find_header(headers, "Content-Type");
    if (!content_type) return {};
    std::string lower = *content_type;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    auto at = lower.find("charset=");
    if (at == std::string::npos) return {};
    // The position found in the lowercase copy fits the original, as both have the same length,
    // and 8 skips "charset=". In `text/html; Charset="GBK"; x=1` the match is at 11, so the value
    // starts at 19, is cut at the next ";" and loses its quotes: GBK.
    std::string value = content_type->substr(at + 8);
    value = value.substr(0, value.find(';'));
    value.erase(std::remove_if(value.begin(), value.end(), [](char c) { return c == '"' || c == '\'' || c == ' '; }),
                value.end());
    return value;
}

class ServerReply {
public:
    // The charset has to be read before the headers are moved away. Members are initialised in the
    // order they are declared, so `charset_` must stay above `headers_` in the class.
    explicit ServerReply(http::Response response)
        : status_(response.status), charset_(charset_of(response.headers)),
          body_(std::move(response.body)), headers_(std::move(response.headers)) {}

    [[nodiscard]] long status_code() const { return status_; }
    // Also serves as the object's truth in Python: `if reply` is false for a 404 and true for a
    // 302.
    [[nodiscard]] bool ok() const { return status_ < 400; }

    // The body as text, in the charset the reply names (UTF-8 when it names none or one
    // Python does not know); undecodable bytes become U+FFFD.
    [[nodiscard]] py::str text() const {
        py::bytes raw(body_);
        if (!charset_.empty()) {
            try {
                return raw.attr("decode")(charset_, "replace");
            } catch (py::error_already_set& e) {
                // Python raises LookupError for an unknown charset name; only that leads on to
                // UTF-8 below.
                if (!e.matches(PyExc_LookupError)) throw;
            }
        }
        return raw.attr("decode")("utf-8", "replace");
    }

    // The body parsed by Python's json; a body that is not JSON, or nested too deeply to
    // read, raises json.JSONDecodeError.
    [[nodiscard]] py::object json() const { return loads_reply_json(text()); }

    [[nodiscard]] const ReplyHeaders& headers() const { return headers_; }

private:
    long status_;
    std::string charset_;
    std::string body_;
    ReplyHeaders headers_;
};

// Looked up at each use, so a FakeResponse replaced in the Python module is the one that gets
// built.
py::object fake_response_class() {
    return py::module_::import("QuorvCode.services.netclient").attr("FakeResponse");
}

}  // namespace

void register_replies(py::module_& m) {
    py::class_<ReplyHeaders> headers(m, "ReplyHeaders");
    headers.def("__getitem__", &ReplyHeaders::get_item, py::arg("name"))
        .def("get", &ReplyHeaders::get, py::arg("name"), py::arg("default") = py::none())
        .def("__contains__", [](const ReplyHeaders& self, const py::object& name) {
            return py::isinstance<py::str>(name) && self.find(name.cast<std::string>()) != nullptr;
        })
        .def("__iter__", [](const ReplyHeaders& self) { return py::iter(self.names()); })
        .def("__len__", &ReplyHeaders::size)
        .def("keys", &ReplyHeaders::names)
        .def("values", &ReplyHeaders::values)
        .def("items", &ReplyHeaders::items)
        .def("__repr__", [](const ReplyHeaders& self) { return py::repr(py::dict(self.items())); });
    // Makes isinstance(headers, Mapping) true. Registering adds no methods, which is why `keys`,
    // `items`, `get` and the others are defined by hand above.
    py::module_::import("collections.abc").attr("Mapping").attr("register")(headers);

    // No constructor is exposed, so Python code cannot create one itself; make_server_reply does.
    // `headers` is returned by reference and keeps its reply alive while Python holds it.
    py::class_<ServerReply>(m, "ServerReply")
        .def_property_readonly("status_code", &ServerReply::status_code)
        .def_property_readonly("ok", &ServerReply::ok)
        .def_property_readonly("text", &ServerReply::text)
        .def_property_readonly("headers", &ServerReply::headers, py::return_value_policy::reference_internal)
        .def("json", &ServerReply::json)
        .def("__bool__", &ServerReply::ok)
        .def("__repr__", [](const ServerReply& self) {
            return "<ServerReply [" + std::to_string(self.status_code()) + "]>";
        });

    // The status 0 fails each check for 200, so an offline answer takes the same path as a refusal
    // by the server. `json` hands back the stored record itself, not a copy, and cannot fail on a
    // bad body.
    toolkit::ClassBuilder fake("FakeResponse", m.attr("__name__").cast<std::string>(), {toolkit::object_type()});
    fake.plain_init([](py::object self, py::object data) {
        self.attr("status_code") = 0;
        self.attr("_data") = std::move(data);
    }, py::arg("self"), py::arg("data"));
    fake.method("json", [](py::object self) { return self.attr("_data"); }, py::arg("self"));
    m.attr("FakeResponse") = fake.build();
}

py::object make_server_reply(http::Response response) {
    return py::cast(ServerReply(std::move(response)));
}

// The message goes under "error", one of the two keys body_excerpt picks out, so it shows up in
// the callers' failure lines.
py::object make_offline_answer(const py::handle& message) {
    py::dict record;
    record["error"] = message;
    return fake_response_class()(record);
}

}  // namespace quorv::netclient
