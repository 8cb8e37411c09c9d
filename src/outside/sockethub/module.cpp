#include <pybind11/pybind11.h>

#include "outside/sockethub/managers.hpp"

namespace py = pybind11;

PYBIND11_MODULE(sockethub, m) {
    m.doc() = "The presence and table sockets of the game server.";
    m.attr("_delivery_threads") = py::list();
    quorv::sockethub::register_managers(m);
    py::module_::import("atexit").attr("register")(
        py::cpp_function(&quorv::sockethub::close_everything_at_exit, py::name("_close_sockets_at_exit")));
}
