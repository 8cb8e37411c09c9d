#include "quorvan/app/records_outbox.hpp"

#include <mutex>
#include <optional>

#include "quorvan/account_calls.hpp"
#include "quorvan/app/records_intake.hpp"
#include "quorvan/app/refused_profile_fields.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/texts.hpp"
#include "toolkit/background_call.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/python_errors.hpp"
#include "toolkit/released_gil.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::app {

namespace {

constexpr const char* kPathGlobal = "_UNSENT_RECORDS_PATH";
constexpr const char* kAccountGlobal = "_uploads_account";
constexpr const char* kHeldGlobal = "_records_held_in_memory";  // account -> records the device did not take
constexpr const char* kToldGlobal = "_records_outbox_told";     // (notice, account) told this run
constexpr const char* kRetryGlobal = "_records_retry_due";      // whether a send again is scheduled
constexpr const char* kFileName = ".unsent_records.dat";

// How long records held in memory only wait before they are sent again.
constexpr double kRetrySeconds = 30.0;

constexpr Bilingual kSentLater{"Your progress could not reach the server; it will be sent later.",
                               "你的进度暂时无法上传到服务器，稍后会再发送。"};
constexpr Bilingual kNotKept{
    "Your progress could not be saved on this device; it is sent to the server while the game runs.",
    "你的进度无法保存在本设备上；游戏运行期间会把它发送到服务器。"};

py::object token_manager() { return global("token_manager"); }

// The round's thread, the account's lane and the start-up thread read, change and write the
// file and the records held in memory: one at a time. The turn is waited for with the GIL
// released, and never held across a server call.
class OutboxTurn {
public:
    OutboxTurn() : lock_(turns(), std::defer_lock) {
        toolkit::ReleasedGil unlocked;
        lock_.lock();
    }

private:
    static std::mutex& turns() {
        static std::mutex mutex;
        return mutex;
    }
    std::unique_lock<std::mutex> lock_;
};

// The profile's user id as text, its e-mail without one; none when it names no account.
py::object account_of(const py::dict& profile) {
    for (const char* key : {"user_id", "email"}) {
        py::object value = profile.attr("get")(key);
        if (!value.is_none() && py::bool_(value) && !py::isinstance<py::bool_>(value)) return py::str(value);
    }
    return py::none();
}

// The usable records fields of an entry.
py::dict usable_fields(const py::handle& entry) {
    py::dict fields;
    if (!py::isinstance<py::dict>(entry)) return fields;
    for (const RecordField& field : kRecordFields) {
        py::object value = entry.attr("get")(field.key);
        if (std::optional<py::int_> number = whole_number(value, 0, kMaxRecordCount)) fields[field.key] = *number;
    }
    return fields;
}

// The entries on the device; the empty record when there is no usable file.
py::dict load_kept() {
    py::dict kept;
    py::object path = global(kPathGlobal);
    if (!import_name("os.path", "exists")(path).cast<bool>()) return kept;
    py::object loaded = token_manager().attr("load_encrypted_local_json")(path);
    if (!py::isinstance<py::dict>(loaded)) return kept;
    for (auto [account, entry] : py::reinterpret_borrow<py::dict>(loaded)) {
        py::dict fields = usable_fields(entry);
        if (py::isinstance<py::str>(account) && py::len(fields) > 0) kept[account] = fields;
    }
    return kept;
}

// Why the device did not take `kept`, or none once the file holds it.
py::object write_kept(const py::dict& kept) {
    try {
        py::object path = global(kPathGlobal);
        if (py::len(kept) > 0) {
            if (!py::bool_(token_manager().attr("save_encrypted_local_json")(kept, path))) {
                return py::str("the store did not take them");
            }
        } else if (import_name("os.path", "exists")(path).cast<bool>()) {
            import_name("os", "remove")(path);
        }
        return py::none();
    } catch (py::error_already_set& error) {
        if (!toolkit::is_ordinary_error(error)) throw;
        return error.value();
    }
}

py::dict held() { return global(kHeldGlobal); }

// With the turn held from here on.

// The records held in memory go to the device when it takes them now.
void write_held_out() {
    py::dict in_memory = held();
    if (py::len(in_memory) == 0) return;
    py::dict kept = load_kept();
    kept.attr("update")(in_memory);
    if (!write_kept(kept).is_none()) return;
    in_memory.attr("clear")();
    toolkit::log_info("The records held in memory are kept on this device now.");
}

// `records` become the account's entry: on the device, or in memory when it does not take them.
// Answers why the device did not, or none.
py::object put_entry(const py::object& account, const py::dict& records) {
    py::dict kept = load_kept();
    kept[account] = records;
    py::object failure = write_kept(kept);
    if (failure.is_none()) {
        held().attr("pop")(account, py::none());
    } else {
        held()[account] = records;
    }
    return failure;
}

// The account's entry, the one in memory first: it is newer than the device's.
std::optional<py::dict> entry_of(const py::object& account) {
    if (held().contains(account)) return py::dict(held()[account]);
    py::dict kept = load_kept();
    if (kept.contains(account)) return py::dict(kept[account]);
    return std::nullopt;
}

// The account's entry is removed where it is still `sent`; newer records stay.
void remove_entry(const py::object& account, const py::dict& sent) {
    py::dict in_memory = held();
    if (in_memory.contains(account) && py::object(in_memory[account]).equal(sent)) in_memory.attr("pop")(account);
    py::dict kept = load_kept();
    if (!kept.contains(account) || !py::object(kept[account]).equal(sent)) return;
    kept.attr("pop")(account);
    py::object failure = write_kept(kept);
    if (!failure.is_none()) toolkit::log_warning("Could not remove the records the server took from this device: %s", failure);
}

void forget_entry(const py::object& account) {
    held().attr("pop")(account, py::none());
    py::dict kept = load_kept();
    if (!kept.contains(account)) return;
    kept.attr("pop")(account);
    write_kept(kept);
}

// The turn is not held from here on.

void tell_once(const Bilingual& notice, const py::object& account) {
    py::set told(global(kToldGlobal));
    py::tuple mark = py::make_tuple(py::str(notice.eng), account);
    if (told.contains(mark)) return;
    told.add(mark);
    set_global(kToldGlobal, py::frozenset(told));
    show_message(localized(notice));
}

// Signed out meanwhile, the records held in memory wait for their account's next sign-in: they
// go to the device once it takes them, and nothing is sent without a session.
void send_held_again() {
    if (global(kAccountGlobal).is_none()) {
        OutboxTurn turn;
        write_held_out();
        return;
    }
    send_kept_records(global("api_client"));
}

void send_again_on_the_lane(const py::args&) {
    set_global(kRetryGlobal, py::bool_(false));
    on_account_lane("The records upload", py::cpp_function(&send_held_again, py::name("send_held_records_again")));
}

void send_again_later() {
    if (py::bool_(global(kRetryGlobal))) return;
    set_global(kRetryGlobal, py::bool_(true));
    toolkit::schedule_once(py::cpp_function(&send_again_on_the_lane, py::name("send_held_records_later")),
                           kRetrySeconds);
}

void send_entry_of(const py::object& api_client, const py::object& account) {
    std::optional<py::dict> entry;
    {
        OutboxTurn turn;
        write_held_out();
        entry = entry_of(account);
    }
    if (!entry) return;
    const bool delivered = !api_client.attr("update_game_progress")(*entry).is_none();
    bool only_in_memory = false;
    {
        OutboxTurn turn;
        if (delivered) {
            remove_entry(account, *entry);
        } else {
            only_in_memory = held().contains(account);
        }
    }
    if (delivered) return;
    if (only_in_memory) {
        toolkit::log_warning("The records did not reach the server and are not kept on this device; they are sent "
                             "again while the game runs.");
        send_again_later();
        return;
    }
    toolkit::log_warning("The records did not reach the server; they are kept on this device to be sent later.");
    tell_once(kSentLater, account);
}

long long count_in(const py::dict& record, const char* key) {
    return whole_number(record.attr("get")(key), 0, kMaxRecordCount).value_or(py::int_(0)).cast<long long>();
}

// Whether `profile` holds the entry's rounds and its level and experience: the entry reached
// the server, or the server has gone past it (the account played on elsewhere).
bool caught_up(const py::dict& entry, const py::dict& profile) {
    long long sent = 0, holds = 0;
    for (const char* key : {"total_winning_rounds", "total_losing_rounds"}) {
        if (!entry.contains(key)) continue;
        sent += count_in(entry, key);
        holds += count_in(profile, key);
    }
    if (holds < sent) return false;
    const std::optional<py::tuple> progress = level_and_exp(entry);
    const std::optional<py::tuple> server = level_and_exp(profile);
    return !progress || !server || !(*progress > *server);
}

// The account's entry unless `profile` has caught up with it (the entry then goes).
std::optional<py::dict> entry_ahead_of(const py::object& account, const py::dict& profile) {
    OutboxTurn turn;
    std::optional<py::dict> entry = entry_of(account);
    if (entry && caught_up(*entry, profile)) {
        forget_entry(account);
        entry.reset();
    }
    return entry;
}

py::dict over(const py::dict& profile, const py::dict& entry) {
    py::dict taken(profile.attr("copy")());
    taken.attr("update")(entry);
    return taken;
}

}  // namespace

void define_records_outbox(py::module_& m) {
    m.attr(kPathGlobal) = import_name("QuorvCode.savedata", "ensure_dir")() / py::str(kFileName);
    m.attr(kAccountGlobal) = py::none();
    m.attr(kHeldGlobal) = py::dict();
    m.attr(kToldGlobal) = py::frozenset(py::set());
    m.attr(kRetryGlobal) = py::bool_(false);
}

void note_signed_in_account(const py::dict& profile) { set_global(kAccountGlobal, account_of(profile)); }

void forget_signed_in_account() { set_global(kAccountGlobal, py::none()); }

void keep_player_records() {
    const py::object account = global(kAccountGlobal);
    if (account.is_none()) return;
    const py::dict records = usable_fields(records_to_send());
    if (py::len(records) == 0) {
        toolkit::log_info("No records field holds the account's own value; none is sent.");
        return;
    }
    py::object failure;
    {
        OutboxTurn turn;
        failure = put_entry(account, records);
    }
    if (failure.is_none()) return;
    toolkit::log_warning("Could not keep the records on this device: %s. They are sent to the server while the game runs.",
                         failure);
    tell_once(kNotKept, account);
}

void send_kept_records(const py::object& api_client) {
    const py::object account = global(kAccountGlobal);
    if (!account.is_none()) return send_entry_of(api_client, account);
    // A profile that names no account: its records are sent as they are, with nothing to keep
    // them for.
    const py::dict records = usable_fields(records_to_send());
    if (py::len(records) == 0) return;
    if (api_client.attr("update_game_progress")(records).is_none()) {
        toolkit::log_warning("The records that did not reach the server name no account; none is kept.");
    }
}

void send_records(const py::object& api_client) {
    keep_player_records();
    send_kept_records(api_client);
}

py::dict with_kept_records(const py::object& api_client, const py::dict& profile) {
    const py::object account = account_of(profile);
    if (account.is_none()) return profile;
    const std::optional<py::dict> entry = entry_ahead_of(account, profile);
    if (!entry) return profile;
    toolkit::log_info("Sending the records kept on this device for this account.");
    send_entry_of(api_client, account);
    return over(profile, *entry);
}

py::dict kept_records_over(const py::dict& profile) {
    const py::object account = global(kAccountGlobal);
    if (account.is_none()) return profile;
    const std::optional<py::dict> entry = entry_ahead_of(account, profile);
    return entry ? over(profile, *entry) : profile;
}

bool holds_kept_records(const py::dict& profile) {
    const py::object account = account_of(profile);
    if (account.is_none()) return false;
    OutboxTurn turn;
    return entry_of(account).has_value();
}

void keep_held_records_at_the_quit() {
    if (py::len(held()) == 0) return;
    toolkit::call_in_background("Keeping the records held in memory", py::cpp_function([] {
                                    OutboxTurn turn;
                                    write_held_out();
                                }, py::name("keep_held_records")),
                                {}, py::none(), {py::none(), false});
}

}  // namespace quorv::quorvan::app
