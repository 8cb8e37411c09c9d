#pragma once
// A popup's or a table button's request to the server, made on a worker
// (toolkit/background_call.hpp): one at a time for the widget or form it belongs to, and, for a
// popup that ends its requests when it closes, no answer reaching its widgets after that.
#include <pybind11/pybind11.h>

#include "toolkit/background_call.hpp"

namespace quorv::quorvan::popups {

namespace py = pybind11;

struct Request {
    const char* name;                  // for the log
    py::object call;                   // call() on the worker
    py::object on_answer;              // on_answer(answer) on the UI thread
    py::object on_failed = py::none(); // on_failed(error) on the UI thread, for a call that raised
    py::object lane = py::none();      // the lane the call runs on, when it has one
    toolkit::CallScope scope = {};     // what else drops it (its popup, when the lane is not the popup)
    // A request whose answer opens a layer (a popup, a panel) is that layer asked for, from the
    // press until its answer or failure (toolkit/openings.hpp): the back key cancels it, and
    // then the request is dropped and on_cancelled() runs, when given. Its scope has no owner.
    bool opens_a_layer = false;
    py::object on_cancelled = py::none();
};

// The mark of a form's request on its way.
inline constexpr const char* kRequestOnItsWay = "_request_on_its_way";

// Starts `request`, unless `holder` (a form's state, a widget) has one on its way: its attribute
// `flag` is set (true) from the start until the answer or the failure reaches the UI thread, or
// the request is dropped or cancelled (toolkit/background_call.hpp). A press meanwhile sends
// nothing more; false then.
bool request_once(const py::object& holder, const Request& request, const char* flag = kRequestOnItsWay);

// Requests made on `popup`'s lane end with it: once it closes, the answers still coming are
// dropped and the requests not begun are not sent.
void end_requests_on_close(const py::object& popup);

}  // namespace quorv::quorvan::popups
