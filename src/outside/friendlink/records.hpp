#pragma once
// The server's friend, request and table records in the shape the friends panel reads.
//
// Fields that are present get the panel's kinds: ids and levels whole numbers, `online` and
// `in_table` booleans, names, addresses and statuses text; a field that is absent stays
// absent and a null stays null, so the panel's own fallbacks apply. A record the panel cannot
// act on (not a record, an id that is no positive whole number) is dropped with a log line.
#include <pybind11/pybind11.h>

#include <optional>

namespace quorv::friendlink {

namespace py = pybind11;

// The friend records of a "friends" member; anything but a list reads as no friends.
py::list friend_records(const py::handle& friends);

// Table id (text) -> table record of a "tables" member; anything but a record reads as none.
py::dict table_records(const py::handle& tables);

// The request items of an "items" member; `user_key` is "from_user" or "to_user".
py::list request_items(const py::handle& items, const char* user_key);

// The answer to an action: its "message" as text and, when present, "exists" as a boolean.
py::dict action_result(const py::dict& body);

}  // namespace quorv::friendlink
