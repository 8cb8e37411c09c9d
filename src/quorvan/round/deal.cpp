// deal_cards_gui: the paced deal of a new round with the trump calling during it.
#include <string>

#include "quorvan/module_state.hpp"
#include "quorvan/round/py_values.hpp"
#include "quorvan/round/round.hpp"
#include "quorvan/round/round_control.hpp"
#include "quorvan/round/table_updates.hpp"
#include "quorvan/table/call_claim.hpp"
#include "quorvan/texts.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::round {

namespace {

constexpr int kSeats = 4;
// A bot calls from its sixth card on, with one 7 of a suit and at least six cards of it.
constexpr int kFirstBotCallRound = 5;
constexpr int kBotCallSuitLength = 6;
constexpr double kCallPause = 1.0;

constexpr Bilingual kRestDealt{"The rest of the cards are dealt.", "剩下的牌发完了。"};
constexpr Bilingual kYouAreAssigned{"You are assigned as the host of this round.", "你被分配为本轮的庄家。"};

bool is_calling_rank(const std::string& rank) { return rank == "7" || rank == "BJ" || rank == "RJ"; }

bool is_suit(const py::handle& key) { return global("SUITS").attr("__contains__")(key).cast<bool>(); }

bool called() { return py::bool_(screen_attr("is_called")); }

bool stop_requested() { return global("shutdown_flag").attr("is_set")().cast<bool>(); }

double deal_wait_time() { return screen_attr("deal_wait_time").cast<double>(); }

// Deals deck[position] to `seat`: counts a calling card and appends it to the hand.
void give_card(const py::list& deck, long position, const py::object& seat) {
    py::object card = deck[py::int_(position)];
    const std::string rank = py::str(card[py::int_(0)]);
    if (is_calling_rank(rank)) {
        py::object counts = seat.attr("calling_card_counts");
        py::object suit = card[py::int_(1)];
        counts[suit] = py::int_(counts[suit]).cast<long>() + 1;
    }
    seat.attr("hand").attr("append")(card);
}

// The human's hand in deal order: trumps of the trump rank and jokers first, then by suit.
void sort_human_hand(const py::object& human, const py::object& trump_rank) {
    py::object key = import_name("functools", "partial")(global("card_sort_key"), py::arg("trump_suit") = py::none(),
                                              py::arg("trump_rank") = trump_rank);
    human.attr("hand") = import_name("builtins", "sorted")(human.attr("hand"), py::arg("key") = key);
}

// A card back flies to the seat; its duration is read when the flight starts.
void fly_to_seat(const py::int_& seat, const py::args&) {
    screen_attr("animate_pickup_bottom")(seat, 0.5 * deal_wait_time(), "linear");
}

void post_flight(int seat) {
    static auto* flight = new py::object(py::cpp_function(&fly_to_seat, py::name("deal_flight")));
    post(toolkit::bind_partial(*flight, py::int_(seat)), 0.02);
}

void post_called_card(const py::object& trump_rank) {
    py::tuple called_card = py::make_tuple(trump_rank, global("called_suit"));
    post_screen("update_trick_display", py::make_tuple(py::list(), py::none(), called_card, 0), 0.1,
                {{1, "host_player"}});
}

void disable_calling_buttons(const py::object& table) {
    py::list buttons = table.attr("calling_buttons");
    for (auto button : buttons) post_set(py::reinterpret_borrow<py::object>(button), "disabled", py::bool_(true));
}

// While no call stands, the human's suit buttons follow the count of 7s: one enables, two disable.
void follow_human_sevens(const py::object& table, const py::object& human) {
    if (called()) return;
    py::list suits = global("SUITS");
    py::list buttons = table.attr("calling_buttons");
    for (auto item : human.attr("calling_card_counts").cast<py::dict>()) {
        if (!is_suit(item.first)) continue;
        const long count = as_long(item.second);
        if (count == 0) continue;
        const long index = suits.attr("index")(item.first).cast<long>();
        post_set(buttons[py::int_(index)], "disabled", py::bool_(count != 1));
    }
}

// The suit a bot calls now, or none: the first suit with exactly one 7 and a long enough suit.
py::object bot_call_suit(const py::object& bot) {
    for (auto item : bot.attr("calling_card_counts").cast<py::dict>()) {
        if (!is_suit(item.first) || as_long(item.second) != 1) continue;
        long length = 0;
        for (auto card : bot.attr("hand")) {
            if (same_value(card[py::int_(1)], item.first)) ++length;
        }
        if (length >= kBotCallSuitLength) return py::reinterpret_borrow<py::object>(item.first);
    }
    return py::none();
}

void announce_host(const py::object& table, const py::object& host) {
    set_label_text(table.attr("player_host_label")[host], global("player_host_text"));
}

std::string seat_text(const py::object& seat) { return py::str(seat); }

bool bot_calls(const py::object& table, const py::object& bot) {
    py::object suit = bot_call_suit(bot);
    if (suit.is_none()) return false;
    py::object seat = bot.attr("player_id");
    if (!claim_trump_call(seat, suit)) return false;
    announce_host(table, seat);
    show_message(table, py::str(is_chinese() ? "玩家 " + seat_text(seat) + " 亮牌了，是本轮的庄家。"
                                             : "Player " + seat_text(seat) + " called the card and is the host of this round."));
    toolkit::log_info("Player %s called the card: %s", seat, suit);
    disable_calling_buttons(table);
    play_sound("sound_call");
    return true;
}

void deal_rest_at_once(const py::object& table, const py::list& deck, const py::list& bots, int after_round,
                       const py::object& human, const py::object& trump_rank) {
    round::sleep(kCallPause);
    const int rounds = global("NUM_DEAL_ROUNDS").cast<int>();
    for (int r = after_round + 1; r < rounds; ++r) {
        for (int i = 0; i < kSeats; ++i) give_card(deck, 4L * r + i, bots[py::int_(i)]);
    }
    show_message(table, localized(kRestDealt));
    sort_human_hand(human, trump_rank);
    post_screen("update_hand_display");
}

// Nobody called in 25 deal rounds: the first seat, in seat order, with exactly one 7 of a suit.
bool assign_host(const py::object& table, const py::list& bots, const py::object& human,
                 const py::object& trump_rank) {
    // The person's calling window closes before a host is assigned.
    disable_calling_buttons(table);
    for (auto seat_object : bots) {
        for (auto item : seat_object.attr("calling_card_counts").cast<py::dict>()) {
            if (!is_suit(item.first) || as_long(item.second) != 1) continue;
            py::object seat = seat_object.attr("player_id");
            py::object suit = py::reinterpret_borrow<py::object>(item.first);
            // The person may have pressed a calling button just now: that call stands.
            if (!claim_trump_call(seat, suit)) return true;
            announce_host(table, seat);
            if (same_value(seat, human.attr("player_id"))) {
                show_message(table, localized(kYouAreAssigned));
                post_screen("update_trump_display", py::make_tuple(true, false));
            } else {
                show_message(table, py::str(is_chinese() ? "玩家 " + seat_text(seat) + " 被分配为本轮的庄家。"
                                                         : "Player " + seat_text(seat) + " is assigned as the host of this round."));
            }
            toolkit::log_info("Player %s is assigned to call the card: %s", seat, suit);
            post_called_card(trump_rank);
            round::sleep(kCallPause);
            disable_calling_buttons(table);
            return true;
        }
    }
    return false;
}

py::tuple no_host() { return py::make_tuple(py::none(), py::none()); }

}  // namespace

// The one claim of the deal's call: the bots, the forced host and the person's calling buttons
// all claim through the table's lock, so only one call stands.
bool claim_trump_call(const py::object& seat, const py::object& suit) {
    return table::claim_call([&] {
        set_screen_attr("is_called", py::bool_(true));
        set_screen_attr("host_player", seat);
        set_global("called_suit", suit);
        set_screen_attr("trump_suit", suit);
    });
}

namespace {

}  // namespace

py::tuple deal_cards_gui(py::list deck, py::list bots) {
    py::object table = table_widget();
    global("random").attr("shuffle")(deck);
    py::object human = bots[py::int_(0)];
    set_screen_attr("human_player", human);
    py::object trump_rank = screen_attr("trump_rank");
    human.attr("ready_to_play").attr("set")();

    const int rounds = global("NUM_DEAL_ROUNDS").cast<int>();
    bool host_found = false;
    for (int r = 0; r < rounds && !host_found; ++r) {
        if (stop_requested()) return no_host();
        bool bot_called = false;
        for (int i = 0; i < kSeats; ++i) {
            if (stop_requested()) return no_host();
            post_flight(i);
            round::sleep(0.5 * deal_wait_time());
            py::object seat = bots[py::int_(i)];
            give_card(deck, 4L * r + i, seat);
            if (same_value(seat.attr("player_id"), human.attr("player_id"))) {
                follow_human_sevens(table, human);
                sort_human_hand(human, trump_rank);
                post_screen("update_hand_display");
            } else if (!called() && r >= kFirstBotCallRound) {
                bot_called = bot_calls(table, seat);
            }
            round::sleep(deal_wait_time());
        }
        if (bot_called) {
            post_called_card(trump_rank);
            round::sleep(kCallPause);
        }
        if (called()) {
            deal_rest_at_once(table, deck, bots, r, human, trump_rank);
            host_found = true;
        }
    }
    if (!host_found && !assign_host(table, bots, human, trump_rank)) {
        show_message(table, global("no_call_message"));
        toolkit::log_info("No one has called, stopping the game.");
        global("shutdown_flag").attr("set")();
        return no_host();
    }
    py::list bottom = deck[py::slice(4 * rounds, static_cast<py::ssize_t>(py::len(deck)), 1)];
    human.attr("ready_to_play").attr("clear")();
    return py::make_tuple(bots, bottom);
}

void register_deal(py::module_& m) {
    m.def("deal_cards_gui", &deal_cards_gui, py::arg("deck"), py::arg("bots"),
          "Deals the shuffled deck to the four seats with trump calling; (bots, bottom), or (None, None).");
}

}  // namespace quorv::quorvan::round
