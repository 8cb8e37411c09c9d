#include "quorvan/popups/server_request.hpp"

#include "toolkit/callbacks.hpp"
#include "toolkit/openings.hpp"

namespace quorv::quorvan::popups {

namespace {

// The holder's flag is the mark of one request, so that an answer or a drop of a request that
// was cancelled clears no mark of the one asked for after it.
void clear_mark(const py::object& holder, const py::str& flag, const py::object& request) {
    if (py::getattr(holder, flag, py::none()).is(request)) py::setattr(holder, flag, py::bool_(false));
}

// The answer, or the failure, of `request`: an opening it stands for is ended first.
void answered(const py::object& holder, const py::str& flag, const py::object& request, const py::object& callback,
              const py::object& outcome) {
    clear_mark(holder, flag, request);
    const py::object opening = request.attr("opening");
    if (!opening.is_none()) {
        if (!toolkit::opening_wanted(opening)) return;
        toolkit::end_opening(opening);
    }
    if (!callback.is_none()) callback(outcome);
}

// A request dropped (its session ended, its popup closed) sends nothing back, and the next
// press may ask again.
void dropped(const py::object& holder, const py::str& flag, const py::object& request) {
    clear_mark(holder, flag, request);
    const py::object opening = request.attr("opening");
    if (!opening.is_none()) toolkit::end_opening(opening);
}

// The back key cancelled the layer the request opens.
void cancelled(const py::object& holder, const py::str& flag, const py::object& request,
               const py::object& on_cancelled) {
    toolkit::drop_background_calls(request);
    clear_mark(holder, flag, request);
    if (!on_cancelled.is_none()) on_cancelled();
}

// Kivy passes the popup.
void drop_on_dismiss(const py::object& popup) { toolkit::drop_background_calls(popup); }

}  // namespace

bool request_once(const py::object& holder, const Request& request, const char* flag) {
    const py::str mark(flag);
    if (py::bool_(py::getattr(holder, mark, py::bool_(false)))) return false;
    // The request's own record: the holder's mark, and the owner its call is dropped by.
    py::object made = toolkit::make_state();
    made.attr("opening") = py::none();
    toolkit::CallScope scope = request.scope;
    if (request.opens_a_layer) {
        static auto* cancel = new py::object(py::cpp_function(&cancelled, py::name("request_cancelled")));
        made.attr("opening") = toolkit::begin_opening(toolkit::bind_partial(*cancel, holder, mark, made, request.on_cancelled));
        scope.owner = made;
    }
    py::setattr(holder, mark, made);
    static auto* done = new py::object(py::cpp_function(&answered, py::name("request_answered")));
    static auto* gone = new py::object(py::cpp_function(&dropped, py::name("request_dropped")));
    try {
        toolkit::call_in_background(request.name, request.call,
                                    {toolkit::bind_partial(*done, holder, mark, made, request.on_answer),
                                     toolkit::bind_partial(*done, holder, mark, made, request.on_failed),
                                     toolkit::bind_partial(*gone, holder, mark, made)},
                                    request.lane, scope);
    } catch (...) {
        py::setattr(holder, mark, py::bool_(false));
        if (!made.attr("opening").is_none()) toolkit::end_opening(made.attr("opening"));
        throw;
    }
    return true;
}

void end_requests_on_close(const py::object& popup) {
    popup.attr("bind")(py::arg("on_dismiss") = py::cpp_function(&drop_on_dismiss, py::name("drop_requests_on_dismiss")));
}

}  // namespace quorv::quorvan::popups
