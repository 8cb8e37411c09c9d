/*
 * Remembers which tables the user has asked to join, so that a later check can tell whether a
 * request for a table still stands. Requests made while an account is signed in go to a JSON file
 * as one list of table ids per account; those made without one stay in a set in memory. A check
 * looks at the set first and then at the account's list, while forgetting one request removes it
 * from both. Each change to the file loads it whole, alters one account's list and stores it
 * whole.
 */
#include "quorvan/online/join_requests.hpp"

#include <set>
#include <string>

#include "quorvan/module_state.hpp"
#include "quorvan/online/start_up_wait.hpp"
#include "quorvan/tolerant_save.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::online {

namespace {

constexpr const char* kPathGlobal = "_JOIN_REQUESTS_PATH";
constexpr const char* kFileName = ".join_requests.json";
// The account the session's records and requests belong to (app/unsent_records.hpp).
constexpr const char* kAccountGlobal = "_uploads_account";
// A host may never answer: the oldest requests of an account give way to newer ones.
constexpr std::size_t kKeptPerAccount = 20;

// Table ids by their text form: the server's ids pass through as text.
std::set<std::string>& session_requests() {
    static std::set<std::string> requests;
    return requests;
}

// Python's str() makes the number 7 and the text "7" the same key, in the set as in the file.
py::str key_of(const py::object& table_id) { return py::str(table_id); }

// A value that is not text counts as no account.
py::object signed_in_account() {
    py::object account = global(kAccountGlobal);
    return py::isinstance<py::str>(account) ? account : py::none();
}

bool session_opening() {
    py::object ws_mgr = global("ws_mgr");
    return !ws_mgr.is_none() && py::bool_(py::getattr(ws_mgr, "_session_id", py::none()));
}

// The signed-in account; while a session opens without it, what its profile names once loaded.
py::object account_of_session() {
    wait_for_start_up([] { return !signed_in_account().is_none() || !session_opening(); });
    return signed_in_account();
}

py::object path() { return global(kPathGlobal); }

bool file_exists() { return import_name("os.path", "isfile")(path()).cast<bool>(); }

// The table ids of one account's entry that are texts.
py::list usable_ids(const py::handle& entry) {
    py::list ids;
    if (!py::isinstance<py::list>(entry)) return ids;
    for (py::handle id : entry) {
        if (py::isinstance<py::str>(id)) ids.append(id);
    }
    return ids;
}

// With no account left the file is removed rather than written empty.
void store_kept(const py::dict& kept) {
    save_or_warn("the join requests", [&] {
        if (py::len(kept) > 0) {
            import_name("QuorvCode.savedata", "save_json")(kept, path());
        } else if (file_exists()) {
            import_name("os", "remove")(path());
        }
    });
}

// Every account's kept requests; a file that holds none usable is repaired.
py::dict load_kept() {
    py::dict kept;
    if (!file_exists()) return kept;
    py::object loaded = import_name("QuorvCode.savedata", "load_json")(path(), py::none());
    bool whole = py::isinstance<py::dict>(loaded);
    if (whole) {
        for (auto [account, entry] : py::reinterpret_borrow<py::dict>(loaded)) {
            py::list ids = usable_ids(entry);
            // One bad id is enough: {"a": ["1", 2]} gives one usable id out of two, so "a" keeps
            // ["1"] and the file is written again.
            whole = whole && py::isinstance<py::str>(account) && py::len(ids) == py::len(entry);
            if (py::isinstance<py::str>(account) && py::len(ids) > 0) kept[account] = ids;
        }
    }
    if (!whole) {
        toolkit::log_warning("The kept join requests were not all usable; the file is repaired.");
        store_kept(kept);
    }
    return kept;
}

// An entry that is a list already is not copied: changing the result changes `kept` too.
py::list account_ids(const py::dict& kept, const py::object& account) {
    return kept.contains(account) ? py::list(kept[account]) : py::list();
}

void set_account_ids(py::dict& kept, const py::object& account, const py::list& ids) {
    if (py::len(ids) == 0) {
        // An account without ids loses its entry, so that `store_kept` can find the dict empty.
        if (kept.contains(account)) kept.attr("pop")(account);
    } else {
        kept[account] = ids;
    }
    store_kept(kept);
}

}  // namespace

void define_join_requests(py::module_& m) {
    m.attr(kPathGlobal) = import_name("QuorvCode.savedata", "ensure_dir")() / py::str(kFileName);
}

void note_join_asked(const py::object& table_id) {
    const py::object account = signed_in_account();
    const py::str key = key_of(table_id);
    if (account.is_none()) {
        session_requests().insert(key.cast<std::string>());
        return;
    }
    py::dict kept = load_kept();
    py::list ids = account_ids(kept, account);
    // Asking again moves the id to the end, which keeps the list ordered from oldest to newest;
    // with 20 kept, a 21st pushes out the first.
    if (ids.contains(key)) ids.attr("remove")(key);
    ids.append(key);
    while (py::len(ids) > kKeptPerAccount) ids.attr("pop")(0);
    set_account_ids(kept, account, ids);
}

void forget_join_request(const py::object& table_id) {
    const py::str key = key_of(table_id);
    session_requests().erase(key.cast<std::string>());
    const py::object account = signed_in_account();
    if (account.is_none() || !file_exists()) return;
    py::dict kept = load_kept();
    py::list ids = account_ids(kept, account);
    if (!ids.contains(key)) return;
    ids.attr("remove")(key);
    set_account_ids(kept, account, ids);
}

bool join_request_waits(const py::object& table_id) {
    const py::str key = key_of(table_id);
    // A hit in memory answers at once, without the wait for the account.
    if (session_requests().count(key.cast<std::string>()) > 0) return true;
    const py::object account = account_of_session();
    return !account.is_none() && account_ids(load_kept(), account).contains(key);
}

// Clears only the requests in memory; those in the file stay with their accounts.
void forget_join_requests() { session_requests().clear(); }

}  // namespace quorv::quorvan::online
