/*
 * Builds the Python module: registers the manager classes, exposes the lookup of the delivering
 * manager and ties the closing of sockets to interpreter exit.
 */
#include <pybind11/pybind11.h>

#include "outside/sockethub/managers.hpp"

namespace py = pybind11;

PYBIND11_MODULE(sockethub, m) {
    m.doc() = "The presence and table sockets of the game server.";
    m.attr("_delivery_threads") = py::list();
    quorv::sockethub::register_managers(m);
    m.def("delivering", &quorv::sockethub::delivering_manager,
          "The socket manager whose message or status the calling thread delivers now, else None.");
    // atexit handlers run before the interpreter is torn down, while threads can still take the
    // GIL and finish.
    py::module_::import("atexit").attr("register")(
        py::cpp_function(&quorv::sockethub::close_everything_at_exit, py::name("_close_sockets_at_exit")));
}
