/*
 * Keeps the records of failed uploads in one encrypted local file, keyed by account, and sends
 * them again when that account's profile next comes in. after_upload files them under the account
 * in the _uploads_account global, so note_signed_in_account has to run before an upload for a
 * failure to be kept. with_kept_records and holds_kept_records go by the profile they are given
 * instead. Every change loads the whole file, edits the dict and stores it again; no copy is held
 * between calls.
 */
#include "quorvan/app/unsent_records.hpp"

#include <optional>

#include "quorvan/app/records_intake.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/tolerant_save.hpp"
#include "quorvan/texts.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::app {

namespace {

constexpr const char* kPathGlobal = "_UNSENT_RECORDS_PATH";
constexpr const char* kAccountGlobal = "_uploads_account";
constexpr const char* kFileName = ".unsent_records.dat";

constexpr Bilingual kSentLater{"Your progress could not reach the server; it will be sent later.",
                               "你的进度暂时无法上传到服务器，稍后会再发送。"};

py::object token_manager() { return global("token_manager"); }

// The profile's user id as text, its e-mail without one; none when it names no account.
py::object account_of(const py::dict& profile) {
    for (const char* key : {"user_id", "email"}) {
        // An empty or zero user_id counts as absent and the e-mail is tried next. Booleans are
        // refused because True would otherwise become an account called "True". The number 42
        // becomes "42", since JSON object keys are text.
        py::object value = profile.attr("get")(key);
        if (!value.is_none() && py::bool_(value) && !py::isinstance<py::bool_>(value)) return py::str(value);
    }
    return py::none();
}

// The usable records fields of one account's entry in the file.
py::dict usable_fields(const py::handle& entry) {
    py::dict fields;
    if (!py::isinstance<py::dict>(entry)) return fields;
    for (const RecordField& field : kRecordFields) {
        py::object value = entry.attr("get")(field.key);
        // A field that is missing or not a whole number from 0 to kMaxRecordCount is left out, and
        // the others still count.
        if (std::optional<py::int_> number = whole_number(value, 0, kMaxRecordCount)) fields[field.key] = *number;
    }
    return fields;
}

// Every account's kept records; the empty record when there is no usable file.
py::dict load_kept() {
    py::dict kept;
    py::object path = global(kPathGlobal);
    if (!import_name("os.path", "exists")(path).cast<bool>()) return kept;
    py::object loaded = token_manager().attr("load_encrypted_local_json")(path);
    if (!py::isinstance<py::dict>(loaded)) return kept;
    for (auto [account, entry] : py::reinterpret_borrow<py::dict>(loaded)) {
        py::dict fields = usable_fields(entry);
        // An entry without a single usable field is dropped, so an account found in the result has
        // something to send.
        if (py::isinstance<py::str>(account) && py::len(fields) > 0) kept[account] = fields;
    }
    return kept;
}

void store_kept(const py::dict& kept) {
    save_or_warn("the records not sent yet", [&] {
        py::object path = global(kPathGlobal);
        if (py::len(kept) > 0) {
            token_manager().attr("save_encrypted_local_json")(kept, path);
        } else if (import_name("os.path", "exists")(path).cast<bool>()) {
            // With nothing left to keep the file goes away altogether. The check before it matters
            // because os.remove raises when the file is absent.
            import_name("os", "remove")(path);
        }
    });
}

void forget_kept(py::dict& kept, const py::object& account) {
    // Nothing kept means nothing written, so an ordinary successful upload leaves the file alone.
    if (!kept.contains(account)) return;
    kept.attr("pop")(account);
    store_kept(kept);
}

// Wins plus losses, used to tell which record is further along: 12 won and 8 lost give 20. A
// missing or unusable count adds nothing.
long rounds_in(const py::dict& record) {
    long rounds = 0;
    for (const char* key : {"total_winning_rounds", "total_losing_rounds"}) {
        if (std::optional<py::int_> count = whole_number(record.attr("get")(key), 0, kMaxRecordCount)) {
            rounds += count->cast<long>();
        }
    }
    return rounds;
}

}  // namespace

void define_unsent_records(py::module_& m) {
    m.attr(kPathGlobal) = import_name("QuorvCode.savedata", "ensure_dir")() / py::str(kFileName);
    m.attr(kAccountGlobal) = py::none();
}

void note_signed_in_account(const py::dict& profile) { set_global(kAccountGlobal, account_of(profile)); }

void forget_signed_in_account() { set_global(kAccountGlobal, py::none()); }

void after_upload(const py::dict& sent, bool delivered) {
    const py::object account = global(kAccountGlobal);
    if (account.is_none()) {
        if (!delivered) toolkit::log_warning("The records that did not reach the server name no account; none is kept.");
        return;
    }
    py::dict kept = load_kept();
    if (delivered) return forget_kept(kept, account);
    // Read before the entry is replaced; afterwards the account would be there every time and the
    // message would never show.
    const bool told = kept.contains(account);
    kept[account] = usable_fields(sent);
    store_kept(kept);
    toolkit::log_warning("The records did not reach the server; they are kept on this device to be sent later.");
    if (!told) show_message(localized(kSentLater));
}

py::dict with_kept_records(const py::object& api_client, const py::dict& profile) {
    const py::object account = account_of(profile);
    if (account.is_none()) return profile;
    py::dict kept = load_kept();
    if (!kept.contains(account)) return profile;
    const py::dict records = kept[account];
    // A tie goes to the profile: 20 kept rounds against 20 are dropped, 21 against 20 are sent.
    if (rounds_in(records) <= rounds_in(profile)) {
        forget_kept(kept, account);
        return profile;
    }
    toolkit::log_info("Sending the records kept on this device for this account.");
    // The kept fields are laid over a copy, so the caller's profile stays as it was. The copy is
    // returned even when the send fails.
    py::dict taken(profile.attr("copy")());
    taken.attr("update")(records);
    // An answer of None counts as not delivered, and the file then keeps the records.
    if (!api_client.attr("update_game_progress")(records).is_none()) forget_kept(kept, account);
    return taken;
}

bool holds_kept_records(const py::dict& profile) {
    const py::object account = account_of(profile);
    return !account.is_none() && load_kept().contains(account);
}

}  // namespace quorv::quorvan::app
