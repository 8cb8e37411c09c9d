#include "quorvan/online/join_requests.hpp"

#include <set>
#include <string>

namespace quorv::quorvan::online {

namespace {

// Table ids by their text form: the server's ids pass through as text.
std::set<std::string>& open_requests() {
    static std::set<std::string> requests;
    return requests;
}

std::string key_of(const py::object& table_id) { return py::str(table_id).cast<std::string>(); }

}  // namespace

void note_join_asked(const py::object& table_id) { open_requests().insert(key_of(table_id)); }

void forget_join_request(const py::object& table_id) { open_requests().erase(key_of(table_id)); }

bool join_request_waits(const py::object& table_id) { return open_requests().count(key_of(table_id)) > 0; }

void forget_join_requests() { open_requests().clear(); }

}  // namespace quorv::quorvan::online
