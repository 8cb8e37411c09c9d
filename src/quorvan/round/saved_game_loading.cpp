// Loading a saved round: the Load command checks the record, the sign-in and the server's
// record of it, and only then stops the running round, restores the saved one and resumes it.
//
// The server is asked on the account's worker (account_calls.hpp), one load at a time, and
// each answer is taken on the UI thread. A load whose round is no longer the table's by then
// (New pressed, or another table entered, meanwhile) or whose player has signed out gives
// way: it touches nothing more.
#include <optional>
#include <string>

#include "quorvan/account_calls.hpp"
#include "quorvan/checked_values.hpp"
#include "quorvan/handler_guard.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "quorvan/popups/server_request.hpp"
#include "quorvan/round/py_values.hpp"
#include "quorvan/round/round.hpp"
#include "quorvan/round/round_control.hpp"
#include "quorvan/round/round_reset.hpp"
#include "quorvan/round/table_updates.hpp"
#include "quorvan/texts.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::round {

namespace {

constexpr Bilingual kNoSavedGame{"No saved game state found.", "没有存档资料."};
constexpr Bilingual kLogInFirst{"Please log in first.", "请先登入账号."};
constexpr Bilingual kDamaged{"The saved game state is damaged and cannot be loaded.", "存档资料已损坏，无法载入。"};
constexpr Bilingual kVerifying{"Verifying saved game state...", "验证存档资料..."};
constexpr Bilingual kCannotRetrieve{"Cannot retrieve saved game state.", "无法获取存档资料."};
constexpr Bilingual kMismatch{"Game state does not match the saved one.", "存档资料不匹配."};
constexpr Bilingual kCountNotStored{"Cannot update the saved game state on the server.", "无法在服务器上更新存档资料。"};
constexpr Bilingual kRefusedTitle{"Cannot Load Saved Game", "无法载入存档"};

// Loads beyond the limit are refused only past this many more.
constexpr long kLoadLimitAllowance = 20;
// Far above any real count of loads.
constexpr long long kMaxLoadCount = 1'000'000'000;

void set_message(const py::object& text) { quorvan::show_message(text); }

py::object field(const py::dict& record, const char* key, py::object fallback) {
    return record.contains(key) ? py::object(record[key]) : std::move(fallback);
}

long whole(const py::object& value) { return py::int_(value).cast<long>(); }

std::string refusal_text(long loads) {
    const std::string count = std::to_string(loads);
    return is_chinese() ? "存档资料已被载入（" + count + "次），无法再载入。"
                        : "The saved game state has been loaded " + count + " times, \nand cannot be loaded again.";
}

std::string accepted_text(long loads) {
    const std::string count = std::to_string(loads);
    return is_chinese() ? "存档资料已被载入（" + count + "次。" : "The saved game state has been loaded " + count + " times.";
}

void restore_round(const py::dict& saved, const py::dict& server) {
    set_screen_attr("total_attack_score", field(server, "game_state_total_score", py::int_(0)));
    set_screen_attr("is_called", field(saved, "is_called", py::bool_(false)));
    set_global("called_suit", field(saved, "called_suit", py::none()));
    set_screen_attr("host_player", field(saved, "host_player", py::none()));
    set_global("is_anti_called", field(saved, "is_anti_called", py::bool_(false)));
    set_global("anti_called_trump", field(saved, "anti_called_trump", py::none()));
    set_screen_attr("bottom_cards", field(saved, "bottom_cards", py::list()));
    set_screen_attr("trump_rank", field(saved, "trump_rank", py::str("7")));
    set_screen_attr("trump_suit", field(saved, "trump_suit", py::none()));
    set_global("saved_scores", field(saved, "saved_scores", py::list(py::make_tuple(0, 0, 0, 0))));
    set_global("saved_hands", field(saved, "saved_hands", py::list()));
    set_global("saved_partners", field(saved, "saved_partners", py::list()));
    set_global("saved_teams", field(saved, "saved_teams", py::list()));
    set_global("saved_trick_winner", field(saved, "saved_trick_winner", py::int_(0)));
    set_global("trick_history", field(saved, "trick_history", py::list()));
    set_global("is_partner_revealed", field(saved, "is_partner_revealed", py::bool_(false)));
    set_global("suit_empty_players", field(saved, "suit_empty_players", py::dict()));
}

void start_resumed_round() { start_round(); }

// After the reset: the saved round restored, and resumed a moment later.
void restore_after_reset(const py::object& load) {
    toolkit::log_info("Cleared previous game state.");
    restore_round(load.attr("saved"), load.attr("server"));
    post(py::cpp_function(&start_resumed_round, py::name("start_resumed_round")), 0.5);
}

// What the server's record of the saved round holds that no save registers, or nothing.
std::optional<std::string> server_record_fault(const py::dict& server) {
    if (!is_whole_number_within(field(server, "game_state_total_score", py::int_(0)), 0, kAllPoints)) {
        return "the server's total score is not a score";
    }
    if (!is_whole_number_within(field(server, "game_state_load_count", py::int_(0)), 0, kMaxLoadCount)) {
        return "the server's load count is not a count";
    }
    return std::nullopt;
}

bool saved_file_exists() {
    return import_name("os.path", "lexists")(import_name("QuorvCode.savedata", "game_state_path")()).cast<bool>();
}

void refuse_as_damaged(const std::string& fault) {
    toolkit::log_warning("Saved game state refused: %s", fault);
    set_message(localized(kDamaged));
}

// The mark of a load on its way, on the table widget it was pressed on.
constexpr const char* kLoadOnItsWay = "_load_on_its_way";

// A load and what it has learnt: the saved record, the round generation it was pressed in and
// the server's record once it has come.
py::object load_state(const py::dict& saved) {
    py::kwargs fields;
    fields["saved"] = saved;
    fields["generation"] = py::int_(current_generation());
    fields["server"] = py::none();
    return toolkit::make_state(fields);
}

// On the worker: (whether the player was signed in, what `ask` answered), so that a call a
// sign-out overtook sends nothing.
py::tuple ask_signed_in(const py::object& ask) {
    if (!py::bool_(global("IS_LOGGED_IN"))) return py::make_tuple(false, py::none());
    return py::make_tuple(true, ask());
}

py::object server_state_ask() { return global("api_client").attr("get_game_state")(); }

py::object count_store_ask(const py::int_& load_count) {
    return global("api_client").attr("update_game_state")(py::arg("load_count") = load_count);
}

// Whether an answer that came for `load` may still be acted on; logged when not.
bool still_wanted(const py::object& load, const py::tuple& answer) {
    const bool same_round = py::int_(load.attr("generation")).cast<Generation>() == current_generation();
    if (same_round && py::bool_(answer[0]) && py::bool_(global("IS_LOGGED_IN"))) return true;
    toolkit::log_info("The saved game is not loaded: %s meanwhile.",
                      same_round ? "the player signed out" : "another round took the table");
    return false;
}

// What holds the mark of a load on its way: the table, or a holder of its own without one.
py::object load_holder() {
    const py::object table = table_widget();
    return table.is_none() ? toolkit::make_state() : table;
}


void ask_on_account_lane(const char* name, const py::object& ask, const py::object& on_answer) {
    popups::request_once(load_holder(),
                         {name, toolkit::bind_partial(py::cpp_function(&ask_signed_in), ask), on_answer,
                          py::none(), account_lane()},
                         kLoadOnItsWay);
}

// The server has stored the raised count.
void resume_when_counted(const py::object& load, const py::tuple& answer) {
    guarded("Loading the saved game", [&] {
        if (!still_wanted(load, answer)) return;
        // The count must be stored, or the limit would not hold.
        if (answer[1].is_none()) return set_message(localized(kCountNotStored));
        static auto* restore = new py::object(py::cpp_function(&restore_after_reset, py::name("restore_after_reset")));
        reset_round_then("Loading the saved game", toolkit::bind_partial(*restore, load));
    });
}

void open_refusal_popup(const py::tuple& args, const py::args&) { global("open_warning_popup")(*args); }

// The server's record of the saved round has come.
void check_server_record(const py::object& load, const py::tuple& answer) {
    guarded("Loading the saved game", [&] {
        if (!still_wanted(load, answer)) return;
        const py::object server_state = answer[1];
        if (server_state.is_none()) return set_message(localized(kCannotRetrieve));
        const py::dict saved = load.attr("saved");
        py::dict server = server_state.cast<py::dict>();
        py::object local_id = field(saved, "game_state_id", py::none());
        py::object server_id = field(server, "game_state_id", py::none());
        // A record without an id was never registered: it matches nothing.
        if (local_id.is_none() || !same_value(local_id, server_id)) return set_message(localized(kMismatch));
        if (auto fault = server_record_fault(server)) return refuse_as_damaged(*fault);
        const long load_count = whole(field(server, "game_state_load_count", py::int_(0)));
        const long limit = whole(global("MAX_LOAD_COUNT"));
        toolkit::log_info("Saved game state has been loaded %s times, max load count is %s.", load_count, limit);
        if (load_count > limit + kLoadLimitAllowance) {
            py::tuple popup = py::make_tuple(localized(kRefusedTitle), py::str(refusal_text(load_count)));
            popups::open_after(0.1, toolkit::bind_partial(py::cpp_function(&open_refusal_popup), popup));
            return;
        }
        set_message(py::str(accepted_text(load_count + 1)));
        load.attr("server") = server;
        ask_on_account_lane("The saved game's load count",
                            toolkit::bind_partial(py::cpp_function(&count_store_ask), py::int_(load_count + 1)),
                            toolkit::bind_partial(py::cpp_function(&resume_when_counted), load));
    });
}

void check_and_load(const py::dict& saved) {
    ask_on_account_lane("The saved game's check", py::cpp_function(&server_state_ask),
                        toolkit::bind_partial(py::cpp_function(&check_server_record), load_state(saved)));
}

}  // namespace

bool load_on_its_way() { return py::bool_(py::getattr(load_holder(), kLoadOnItsWay, py::bool_(false))); }

void load_game(const py::object&) {
    guarded("Loading the saved game", [] {
        if (load_on_its_way()) return;  // a press while the server is asked loads nothing more
        toolkit::log_info("Loading saved game state...");
        py::object saved_state = global("load_game_state")();
        if (saved_state.is_none() && !saved_file_exists()) return set_message(localized(kNoSavedGame));
        if (!py::bool_(global("IS_LOGGED_IN"))) return set_message(localized(kLogInFirst));
        // A file the load could not read as a record (cut short, of another encoding, null) is a
        // damaged save, not a missing one.
        if (saved_state.is_none()) return refuse_as_damaged("the file holds no record that can be read");
        if (auto fault = saved_game_fault(saved_state)) return refuse_as_damaged(*fault);
        set_message(localized(kVerifying));
        toolkit::schedule_once(toolkit::bind_partial(py::cpp_function([](const py::object& saved, const py::args&) {
                                                         global("start_load_game")(saved);
                                                     }),
                                                     saved_state),
                               0.1);
    });
}

void start_load_game(const py::object& saved_state) {
    guarded("Loading the saved game", [&] {
        if (auto fault = saved_game_fault(saved_state)) return refuse_as_damaged(*fault);
        check_and_load(saved_state.cast<py::dict>());
    });
}

void register_saved_game_loading(py::module_& m) {
    m.def("load_game", &load_game, py::arg("instance"), "The Load command: resumes the saved round after its checks.");
    m.def("start_load_game", &start_load_game, py::arg("saved_state"),
          "Checks a saved round record against the server and, when it may be loaded, resumes it.");
}

}  // namespace quorv::quorvan::round
