// One pass of the counter-calling phase, on the round's game thread: every seat still able
// gets one turn; the human has 30 seconds at the calling buttons, the bots decide at once.
#include "core/table/counter_call_rule.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/round/round_control.hpp"
#include "quorvan/round/table_updates.hpp"
#include "quorvan/table/burial_message.hpp"
#include "quorvan/table/call_claim.hpp"
#include "quorvan/table/table_access.hpp"
#include "quorvan/table/table_operations.hpp"
#include "quorvan/table/table_texts.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::table {

namespace {

namespace rc = quorv::quorvan::round;

// Counted in ticks of kStepPause, so the human's time is this number times that pause; changing
// either one changes it.
constexpr int kCountdownSeconds = 30;
// Runs from the moment the human's turn opens. The log text in human_turn spells this delay out,
// so the two change together.
constexpr double kPopupDelay = 5.0;
constexpr double kShowDelay = 0.1;
// Also how often human_burial refreshes its message and looks for a shutdown.
constexpr double kAssignPoll = 0.1;
constexpr double kStepPause = 1.0;
constexpr double kWaitForOthers = 3.0;
// Passed to update_trick_display as its card_status.
constexpr int kPairFaceUp = 2;

// An option missing from the table counts as 0. Both kinds of turn ask for strictly more than the
// current value, so such an option cannot beat a value of 0 or above.
int strength_of(const py::object& option) {
    return global("ANTI_CALL_SUIT_VALUE").attr("get")(option, 0).cast<int>();
}

bool is_joker(const py::object& option) { return py::list(global("JOKERS")).contains(option); }

// The buttons are found by position: calling_buttons must keep the order of suit_and_jokers.
py::object calling_button(const py::object& root, const py::object& option) {
    return root.attr("calling_buttons")[global("suit_and_jokers").attr("index")(option)];
}

void show(const py::object& root, const py::object& text) { rc::show_message(root, text); }

// Works on the live table, not on the copy anti_calling loops over. The None default lets a seat
// be forgotten twice, as when the human's last option is used up and the skip flag is set too.
void forget_seat(const py::object& seat) { global("anti_player_able_list").attr("pop")(seat, py::none()); }

// The list is the very one held in anti_player_able_list, so an option removed here stays gone in
// later passes.
void remove_option(const py::list& options, const py::object& option) {
    if (options.contains(option)) options.attr("remove")(option);
}

// Posted work that looks up its operation when it runs.
void call_table_operation(const py::str& name, const py::args& args) { table_operation(std::string(name).c_str())(*args); }
void call_module_function(const py::str& name) { global(std::string(name).c_str())(); }
void clear_box(const py::object& box) { box.attr("clear_widgets")(); }
// Reads the flag when it runs, not when it was posted, so the latest value decides what is drawn.
void show_bottom_now() { table_operation("update_bottom_display")(screen_attr("is_showing_bottom")); }

void post_operation(const char* name, py::tuple args = py::tuple()) {
    rc::post(toolkit::bind_partial(py::cpp_function(&call_table_operation), py::str(name), *args), kShowDelay);
}

void post_bottom_cleared(const py::object& root) {
    // The box is looked up now but emptied after the delay, while the flag below changes at once.
    // The cards in bottom_cards are left alone, which pick_up_bottom relies on.
    rc::post(toolkit::bind_partial(py::cpp_function(&clear_box), root.attr("bottom_card_box")), kShowDelay);
    set_screen_attr("is_showing_bottom", py::int_(0));
}

void post_bottom_shown() { rc::post(py::cpp_function(&show_bottom_now), kShowDelay); }

// Raises the bar for the rest of the phase: later options are compared with the strength stored
// here.
void note_counter_call(const py::object& seat, const py::object& option) {
    set_global("is_anti_called", py::bool_(true));
    set_global("last_anti_called_player", seat);
    set_global("anti_called_trump_value", py::int_(strength_of(option)));
}

void wait_for_other_counter_calls(const py::object& root, const py::object& option) {
    if (option.equal(py::str("RJ"))) return;
    show(root, global("wait_anti_call_message"));
    rc::sleep(kWaitForOthers);
}

// The human picked the bottom up; waits for the eight cards to bury. False when the game
// was shut down meanwhile.
bool human_burial(const py::object& root, const py::object& human) {
    show(root, global("wait_assign_bottom_message"));
    global("hideshow_assign_button")(false);
    set_screen_attr("assign_bottom_msg", py::str(""));
    py::object assigned = human.attr("ready_to_assign_bottom");
    // Cleared before the wait, or a signal left from an earlier burial would end it at once.
    assigned.attr("clear")();
    BurialMessage message;
    while (!rc::wait_event(assigned, kAssignPoll)) {
        show(root, message.text(human));
        if (py::bool_(global("shutdown_flag").attr("is_set")())) return false;
    }
    py::list buried;
    py::list selected = human.attr("selected_cards");
    // The selection holds buttons, not cards, so the cards are read off them before it is cleared.
    for (py::handle button : selected) buried.append(button.attr("card"));
    set_screen_attr("bottom_cards", buried);
    py::list hand = human.attr("hand");
    // Removes one equal card per buried entry: with two equal cards in hand and one buried, the
    // other stays.
    for (py::handle card : buried) hand.attr("remove")(card);
    // Emptied in place and before the hand is redrawn, since update_hand_display raises again
    // whatever is still selected.
    selected.attr("clear")();
    return true;
}

// The counter-caller takes the bottom into its hand, sorted under its option.
void pick_up_bottom(const py::object& root, const py::object& player, const py::object& seat,
                    const py::object& option) {
    post_bottom_cleared(root);
    // Still finds the old bottom cards, as clearing the box touched widgets and the flag but not
    // the list. The first item returned becomes the hand.
    py::tuple picked = global("pickup_bottom")(player.attr("hand"), screen_attr("bottom_cards"), option,
                                               screen_attr("trump_rank"));
    player.attr("hand") = picked[0];
    play_effect("sound_play_card");
    post_operation("animate_pickup_bottom", py::make_tuple(seat));
}

// The new bottom flies back to the middle, shown as a card back from then on.
void put_down_bottom(const py::object& seat) {
    play_effect("sound_play_card");
    post_operation("animate_assign_bottom", py::make_tuple(seat));
    // Set before the pause, so a bottom redraw during the flight already uses the new value; the
    // redraw posted after the pause comes once the flight has had its time.
    set_screen_attr("is_showing_bottom", py::int_(1));
    rc::sleep(kStepPause);
    post_bottom_shown();
}

// The counter-call the button handler stored in anti_called_trump.
bool human_counter_call(const py::object& root, const py::object& human, const py::object& seat,
                        const py::list& options) {
    py::object option = global("anti_called_trump");
    note_counter_call(seat, option);
    pick_up_bottom(root, human, seat, option);
    post_operation("update_hand_display");
    // The old bottom is in the hand now, so the list stays empty until human_burial stores the new
    // one.
    set_screen_attr("bottom_cards", py::list());
    rc::sleep(kStepPause);
    if (!human_burial(root, human)) return false;
    put_down_bottom(seat);
    post_operation("update_hand_display");
    rc::sleep(kStepPause);
    wait_for_other_counter_calls(root, option);
    // A used option cannot be offered again, and a seat without options drops out of later passes.
    remove_option(options, option);
    if (options.empty()) forget_seat(seat);
    return true;
}

// Closes the human's turn however it ends, a stopped round included.
struct OpenTurn {
    explicit OpenTurn(std::vector<std::string> options) { open_counter_call_turn(std::move(options)); }
    OpenTurn(const OpenTurn&) = delete;
    OpenTurn& operator=(const OpenTurn&) = delete;
    ~OpenTurn() { drop_counter_call_turn(); }
};

// False when the game was shut down while the human chose the cards to bury.
bool human_turn(const py::object& root, const py::object& human, const py::object& seat, const py::list& options) {
    std::vector<std::string> offered;
    for (py::handle option : options) {
        py::object value = py::reinterpret_borrow<py::object>(option);
        // Strictly stronger: with a current value of 3, an option worth 3 keeps its button as it
        // is and one worth 4 is enabled. Weaker options are passed over here, not removed from the
        // list.
        if (strength_of(value) <= global_as<int>("anti_called_trump_value")) continue;
        rc::post_set(calling_button(root, value), "disabled", py::bool_(false));
        offered.push_back(py::str(value));
    }
    // With nothing to offer there is no countdown and no popup, and the seat keeps its place and
    // options.
    if (offered.empty()) return true;
    // Reset before the turn opens, so a call made in an earlier pass is not taken for one in this
    // turn.
    human.attr("has_anti_called") = false;
    bool counter_called = false;
    int countdown = kCountdownSeconds;
    {
        OpenTurn turn(std::move(offered));
        toolkit::log_info("Consider anti-call, opening anticall_popup in 5 seconds");
        rc::post(toolkit::bind_partial(py::cpp_function(&call_module_function), py::str("open_anticall_popup")),
                 kPopupDelay);
        // Flags are looked at after each pause, so a press shows up to a second later. Both breaks
        // come before the decrement: a press seen on the last tick leaves countdown at 1, and 0
        // means that time ran out.
        while (countdown > 0) {
            show(root, py::str(global("ask_anti_call_message")) + py::str(py::int_(countdown)));
            rc::sleep(kStepPause);
            if (py::bool_(human.attr("has_anti_called"))) {
                counter_called = true;
                break;
            }
            if (py::bool_(human.attr("skip_anti_call"))) break;
            --countdown;
        }
        // A press between the last tick and here is either claimed before this or refused after.
        if (!counter_called) counter_called = close_counter_call_turn(human);
    }
    // The inner block has ended, so the turn is already closed while the human picks up and buries
    // cards.
    if (counter_called && !human_counter_call(root, human, seat, options)) return false;
    // Running out of time or skipping takes the seat out of later passes. A human who
    // counter-called without skipping stays in with the options left.
    if ((countdown <= 0 && !counter_called) || py::bool_(human.attr("skip_anti_call"))) {
        for (py::handle option : options) {
            rc::post_set(calling_button(root, py::reinterpret_borrow<py::object>(option)), "disabled",
                         py::bool_(true));
        }
        forget_seat(seat);
    }
    return true;
}

void bot_counter_call(const py::object& root, const py::object& bot, const py::object& seat,
                      const py::object& option) {
    note_counter_call(seat, option);
    // For the human this is stored before human_counter_call reads it; the bot's path sets it
    // itself.
    set_global("anti_called_trump", option);
    set_screen_attr("trump_suit", option);
    py::str name = py::str(global("suit_names").attr("get")(option, ""));
    py::str shown = is_chinese() ? name : py::str(option);
    show(root, localized(kBotCounterCalledBefore) + py::str(seat) + localized(kBotCounterCalledMiddle) + shown +
                   localized(kBotCounterCalledAfter));
    // A (rank, suit) pair: a joker X gives (X, X), a suit S gives (trump rank, S).
    py::tuple card = py::make_tuple(is_joker(option) ? option : screen_attr("trump_rank"), option);
    toolkit::log_info("Player %s anti-called: %s", seat, card);
    play_effect("sound_anti_call");
    // The trick is empty because the call itself is shown, through the card and its status.
    table_operation("update_trick_display")(py::list(), seat, card, kPairFaceUp);
    rc::sleep(kStepPause);
    pick_up_bottom(root, bot, seat, option);
    rc::sleep(kStepPause);
    // Returns the remaining hand first and the buried cards second. The hand passed in already
    // includes the bottom picked up above.
    py::tuple discarded = global("discard_bottom")(bot.attr("hand"), py::arg("trump_suit") = option,
                                                   py::arg("trump_rank") = screen_attr("trump_rank"),
                                                   py::arg("is_baguo") = false, py::arg("called_suit") = py::none());
    bot.attr("hand") = discarded[0];
    set_screen_attr("bottom_cards", list_copy(discarded[1]));
    put_down_bottom(seat);
    rc::sleep(kStepPause);
    wait_for_other_counter_calls(root, option);
}

void bot_turn(const py::object& root, const py::object& bot, const py::object& seat, const py::list& options) {
    // The options are copied out first because the loop below removes entries from the list. Both
    // vectors share positions, so they must be filled together.
    std::vector<py::object> tried;
    std::vector<int> strengths;
    for (py::handle option : options) {
        tried.push_back(py::reinterpret_borrow<py::object>(option));
        strengths.push_back(strength_of(tried.back()));
    }
    toolkit::log_debug("Player %s has anti suits: %s", seat, options);
    bool counter_called = false;
    for (std::size_t position : quorv::table::weakest_first(strengths)) {
        const py::object& option = tried[position];
        // Options that do not beat the current value are dropped for good: at 3, strengths 2 and 3
        // go and 4 is considered.
        if (strengths[position] <= global_as<int>("anti_called_trump_value")) {
            remove_option(options, option);
            continue;
        }
        // A joker is judged by the trump cards in hand, a suit by the cards it would have as
        // trump.
        py::object counted = is_joker(option) ? py::str("TRUMP") : option;
        py::object potential =
            global("get_cards_of_suit")(bot.attr("hand"), "TRUMP", counted, screen_attr("trump_rank"));
        toolkit::log_debug("Player %s potential trump cards: %s", seat, potential);
        if (quorv::table::bot_counter_calls(is_joker(option), py::len(potential))) {
            bot_counter_call(root, bot, seat, option);
            counter_called = true;
            remove_option(options, option);
            break;
        }
    }
    // A bot that makes no call is out of later passes, even if it has options left. One that
    // called stays while it has another option.
    if (!counter_called || options.empty()) forget_seat(seat);
}

}  // namespace

// Returns the bots and a copy of the bottom cards, or None when no trump was called or the game
// was shut down during the human's burial.
py::object anti_calling(const py::object& bots, const py::object& host_player, const py::object& round) {
    py::object root = table_root();
    // A shallow copy: seats can leave the live table during the loop, while the option lists
    // inside are shared, so their removals last.
    py::dict able = global("anti_player_able_list").attr("copy")();
    if (!py::bool_(screen_attr("is_called"))) return py::none();
    const bool first_pass = round.equal(py::int_(1));
    for (auto [seat_handle, options_handle] : able) {
        py::object seat = py::reinterpret_borrow<py::object>(seat_handle);
        py::list options = py::reinterpret_borrow<py::list>(options_handle);
        if (first_pass && seat.equal(host_player)) continue;
        // Read anew for each seat, as a turn in this pass may change it. The last counter-caller
        // gets no turn against its own call.
        if (seat.equal(global("last_anti_called_player"))) continue;
        set_screen_attr("current_player", seat);
        py::object human = screen_attr("human_player");
        if (seat.equal(human.attr("player_id"))) {
            if (!human_turn(root, human, seat, options)) return py::none();
        } else {
            bot_turn(root, bots[seat], seat, options);
        }
    }
    return py::make_tuple(bots, list_copy(screen_attr("bottom_cards")));
}

}  // namespace quorv::quorvan::table
