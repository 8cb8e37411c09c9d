#pragma once
// The socket handlers dispatch on a table of (event name, branch), in the order in which the
// names are compared; the first equal name runs its branch.
#include <pybind11/pybind11.h>

#include <vector>

namespace quorv::quorvan::online {

namespace py = pybind11;

// What one message's branch works on: the table widget shown when the message arrived
// (every widget the branch changes is one of its attributes) and the payload.
struct Message {
    py::object root;
    py::object data;
};

struct Branch {
    const char* name;
    void (*run)(const Message&);
};

// The first branch whose name equals `name`, or none.
const Branch* find_branch(const std::vector<Branch>& branches, const py::object& name);

// Runs the first branch whose name equals `name`; false when none does.
bool run_branch(const std::vector<Branch>& branches, const py::object& name, const Message& message);

// The presence socket: invitations and join requests, then the private round channel.
const std::vector<Branch>& social_branches();         // presence_events.cpp
const std::vector<Branch>& private_round_branches();  // private_round.cpp

// The table socket: events of type "notify" by name, then the table-level message types.
const std::vector<Branch>& deal_and_call_branches();  // table_events.cpp
const std::vector<Branch>& trick_branches();          // trick_events.cpp
const std::vector<Branch>& table_message_branches();  // seat_events.cpp

}  // namespace quorv::quorvan::online
