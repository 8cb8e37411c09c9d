#include "quorvan/popups/server_request.hpp"

#include "toolkit/callbacks.hpp"

namespace quorv::quorvan::popups {

namespace {

void answered(const py::object& holder, const py::str& flag, const py::object& callback, const py::object& outcome) {
    py::setattr(holder, flag, py::bool_(false));
    if (!callback.is_none()) callback(outcome);
}

// Kivy passes the popup.
void drop_on_dismiss(const py::object& popup) { toolkit::drop_background_calls(popup); }

}  // namespace

bool request_once(const py::object& holder, const Request& request, const char* flag) {
    const py::str mark(flag);
    if (py::bool_(py::getattr(holder, mark, py::bool_(false)))) return false;
    py::setattr(holder, mark, py::bool_(true));
    py::cpp_function done(&answered, py::name("request_answered"));
    try {
        toolkit::call_in_background(request.name, request.call,
                                    {toolkit::bind_partial(done, holder, mark, request.on_answer),
                                     toolkit::bind_partial(done, holder, mark, request.on_failed)},
                                    request.lane, request.scope);
    } catch (...) {
        py::setattr(holder, mark, py::bool_(false));
        throw;
    }
    return true;
}

void end_requests_on_close(const py::object& popup) {
    popup.attr("bind")(py::arg("on_dismiss") = py::cpp_function(&drop_on_dismiss, py::name("drop_requests_on_dismiss")));
}

}  // namespace quorv::quorvan::popups
