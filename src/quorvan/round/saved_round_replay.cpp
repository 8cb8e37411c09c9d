// A saved round replayed trick by trick with the round's own rules, so that a record whose
// parts are each well formed but do not fit together is refused before it is played.
#include "quorvan/round/saved_round_replay.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "quorvan/module_state.hpp"
#include "quorvan/round/py_values.hpp"
#include "quorvan/table/play_rules.hpp"
#include "toolkit/python_errors.hpp"
#include "toolkit/records.hpp"

namespace quorv::quorvan::round {

namespace {

constexpr long kSeats = 4;

using Fault = std::optional<std::string>;
using Seats = std::vector<long>;

using toolkit::record_field;

// Seats, scores and counts have passed the shape checks: small whole numbers.
long number_of(const py::handle& value) { return value.cast<long>(); }

std::string trick_fault(std::size_t number, const char* what) {
    return "trick " + std::to_string(number) + " " + what;
}

struct Replayed {
    std::array<long, kSeats> points{};       // of the tricks each seat won
    std::array<long, kSeats> cards_played{};
    long next_leader = 0;
};

// The trick's winner and points, by the rules the round plays with; nothing when they refuse it.
std::optional<std::pair<long, long>> judge(const py::list& plays, const py::dict& record) {
    try {
        const py::object winner = global("get_winner")(plays, record_field(record, "trump_suit", py::none()),
                                                       record_field(record, "trump_rank", py::str("7")));
        if (!py::isinstance<py::int_>(winner)) return std::nullopt;
        const long seat = number_of(winner);
        if (seat < 0 || seat >= kSeats) return std::nullopt;
        return std::pair{seat, number_of(global("calculate_score")(plays))};
    } catch (py::error_already_set& error) {
        if (!toolkit::is_ordinary_error(error)) throw;
        return std::nullopt;
    }
}

// What each seat holds at the start of each trick, from its hand now and what it played since.
class Holdings {
public:
    explicit Holdings(const py::dict& record) {
        for (long seat = 0; seat < kSeats; ++seat) held_[index(seat)] = py::list(record["saved_hands"][py::int_(seat)]);
        for (auto trick : record_field(record, "trick_history", py::list())) {
            for (auto play : trick) {
                py::list& cards = held_[index(number_of(play[py::int_(0)]))];
                for (auto card : play[py::int_(1)]) cards.append(card);
            }
        }
        const long dealt = global_as<long>("NUM_DEAL_ROUNDS");
        for (long seat = 0; seat < kSeats; ++seat) {
            adds_up_[index(seat)] = static_cast<long>(py::len(held_[index(seat)])) == dealt;
        }
    }

    // Whether the seat's cards, held and played, are as many as it was dealt.
    [[nodiscard]] bool adds_up(long seat) const { return adds_up_[index(seat)]; }

    [[nodiscard]] const py::list& before_play(long seat) const { return held_[index(seat)]; }

    void play(long seat, const py::handle& cards) {
        py::list& held = held_[index(seat)];
        for (auto card : cards) held.attr("remove")(card);
    }

private:
    static std::size_t index(long seat) { return static_cast<std::size_t>(seat); }

    std::array<py::list, kSeats> held_;
    std::array<bool, kSeats> adds_up_{};
};

// The trump of a round: the counter-call's when one stands, the called suit otherwise; a
// counter-call's trump is kept only with the counter-call.
Fault trump_fault(const py::dict& record) {
    const py::object called_suit = record_field(record, "called_suit", py::none());
    if (!py::bool_(record_field(record, "is_called", py::bool_(false))) || called_suit.is_none()) {
        return "the round was never called";
    }
    const bool counter_called = py::bool_(record_field(record, "is_anti_called", py::bool_(false)));
    const py::object counter_trump = record_field(record, "anti_called_trump", py::none());
    if (counter_called == counter_trump.is_none()) return "the counter-call and its trump do not match";
    if (!same_value(record_field(record, "trump_suit", py::none()), counter_called ? counter_trump : called_suit)) {
        return "the trump is not the one the call and the counter-call made";
    }
    return std::nullopt;
}

py::object effective_suit(const py::handle& card, const py::dict& record) {
    return global("get_card_suit")(card, record_field(record, "trump_suit", py::none()),
                                   record_field(record, "trump_rank", py::str("7")));
}

// Why the table would refuse a follow, by the message it would show.
std::string follow_fault(std::size_t number, const char* refusal) {
    return trick_fault(number, std::string(refusal) == "play_message_4"
                                   ? "has a play that does not answer the lead's pattern as its hand could"
                                   : "has a play that does not follow the lead's suit");
}

// The tricks replayed in turn, each play held to the rules the table holds a play to, with
// what its seat held then. A seat whose cards do not add up to its deal holds what nobody
// knows: its follows are not judged, and its hand is refused once the tricks are counted.
Fault replay_tricks(const py::dict& record, Replayed& round) {
    const table::PlayRules rules(record_field(record, "trump_suit", py::none()),
                                 record_field(record, "trump_rank", py::str("7")));
    const py::object freeze = global("freeze_cards");
    long leader = number_of(record["host_player"]);
    std::size_t number = 0;
    Holdings holdings(record);
    for (auto trick : record_field(record, "trick_history", py::list())) {
        ++number;
        if (py::len(trick) != static_cast<std::size_t>(kSeats)) return trick_fault(number, "does not have four plays");
        const std::size_t lead_size = py::len(trick[py::int_(0)][py::int_(1)]);
        if (lead_size == 0) return "the plays of " + trick_fault(number, "are not all of the lead's size");
        py::list plays_before;
        for (long position = 0; position < kSeats; ++position) {
            const py::object play = trick[py::int_(position)];
            const long seat = number_of(play[py::int_(0)]);
            if (seat != (leader + position) % kSeats) return trick_fault(number, "is not played in turn");
            const py::list cards = freeze(play[py::int_(1)]);
            if (py::len(cards) != lead_size) return "the plays of " + trick_fault(number, "are not all of the lead's size");
            if (position == 0) {
                if (rules.lead_refusal(cards) != nullptr) return trick_fault(number, "has a lead the table would refuse");
            } else if (holdings.adds_up(seat)) {
                if (const char* refusal = rules.follow_refusal(freeze(holdings.before_play(seat)), cards, plays_before)) {
                    return follow_fault(number, refusal);
                }
            }
            holdings.play(seat, play[py::int_(1)]);
            plays_before.append(py::make_tuple(play[py::int_(0)], cards));
            round.cards_played[static_cast<std::size_t>(seat)] += static_cast<long>(lead_size);
        }
        const auto judged = judge(plays_before, record);
        if (!judged) return trick_fault(number, "cannot be judged");
        leader = judged->first;
        round.points[static_cast<std::size_t>(leader)] += judged->second;
    }
    round.next_leader = leader;
    return std::nullopt;
}

// A seat is known to be out of a suit only once it has played off it, so it holds none of it.
Fault check_voids(const py::dict& record) {
    for (auto [suit, seats] : py::dict(record["suit_empty_players"])) {
        for (auto seat : seats) {
            for (auto card : record["saved_hands"][seat]) {
                if (same_value(effective_suit(card, record), py::reinterpret_borrow<py::object>(suit))) {
                    return "a seat counted out of a suit holds a card of it";
                }
            }
        }
    }
    return std::nullopt;
}

Fault check_scores_and_turn(const py::dict& record, const Replayed& round) {
    if (number_of(record_field(record, "saved_trick_winner", py::int_(0))) != round.next_leader) {
        return "the next trick is not led by the winner of the last";
    }
    const py::object scores = record_field(record, "saved_scores", py::list(py::make_tuple(0, 0, 0, 0)));
    for (long seat = 0; seat < kSeats; ++seat) {
        if (number_of(scores[py::int_(seat)]) != round.points[static_cast<std::size_t>(seat)]) {
            return "the scores are not the points of the tricks each seat won";
        }
    }
    return std::nullopt;
}

Fault check_hands(const py::dict& record, const Replayed& round) {
    const long dealt = global_as<long>("NUM_DEAL_ROUNDS");
    const py::object hands = record["saved_hands"];
    bool every_seat_holds_cards = true;
    for (long seat = 0; seat < kSeats; ++seat) {
        const auto held = static_cast<long>(py::len(hands[py::int_(seat)]));
        if (held + round.cards_played[static_cast<std::size_t>(seat)] != dealt) {
            return "a hand does not hold what its seat has left of its cards";
        }
        every_seat_holds_cards = every_seat_holds_cards && held > 0;
    }
    // The round is saved only at the start of a trick, when every seat still has a card to play.
    if (!every_seat_holds_cards) return "a seat holds no card";
    return std::nullopt;
}

bool is_called_card(const py::handle& card, const py::object& rank, const py::object& suit) {
    return same_value(card[py::int_(0)], rank) && same_value(card[py::int_(1)], suit);
}

// Whether the seat held a copy of the called card when the teams were formed: it holds one
// still, or has played one since.
bool held_called_card(const py::dict& record, long seat, const py::object& rank, const py::object& suit) {
    for (auto card : record["saved_hands"][py::int_(seat)]) {
        if (is_called_card(card, rank, suit)) return true;
    }
    for (auto trick : record_field(record, "trick_history", py::list())) {
        for (auto play : trick) {
            if (number_of(play[py::int_(0)]) != seat) continue;
            for (auto card : play[py::int_(1)]) {
                if (is_called_card(card, rank, suit)) return true;
            }
        }
    }
    return false;
}

py::list as_list(const Seats& seats) {
    py::list list;
    for (long seat : seats) list.append(seat);
    return list;
}

Seats others_in(const Seats& team, long seat) {
    Seats others;
    for (long member : team) {
        if (member != seat) others.push_back(member);
    }
    return others;
}

bool in_team(const Seats& team, long seat) { return std::find(team.begin(), team.end(), seat) != team.end(); }

// As the teams were formed: the defenders are the (at most two) holders of the called card in
// seat order, or the host alone when nobody held it; the attackers are the other seats. An
// attacker's partners are the other attackers, a defender's the other defender, and a lone
// defender is its own partner.
Fault check_teams(const py::dict& record) {
    const py::object rank = record_field(record, "trump_rank", py::str("7"));
    const py::object suit = record_field(record, "called_suit", py::none());
    Seats defense, attack;
    for (long seat = 0; seat < kSeats && defense.size() < 2; ++seat) {
        if (held_called_card(record, seat, rank, suit)) defense.push_back(seat);
    }
    if (defense.empty()) defense.push_back(number_of(record["host_player"]));
    for (long seat = 0; seat < kSeats; ++seat) {
        if (!in_team(defense, seat)) attack.push_back(seat);
    }
    const py::object teams = record["saved_teams"];
    if (!same_value(teams[py::int_(0)], as_list(defense)) || !same_value(teams[py::int_(1)], as_list(attack))) {
        return "the teams are not those the called card made";
    }
    const py::object partners = record["saved_partners"];
    for (long seat = 0; seat < kSeats; ++seat) {
        const bool defends = in_team(defense, seat);
        const Seats expected = defends && defense.size() == 1 ? defense : others_in(defends ? defense : attack, seat);
        if (!same_value(partners[py::int_(seat)], as_list(expected))) return "the partners do not match the teams";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> unreachable_round_fault(const py::dict& record) {
    if (Fault fault = trump_fault(record)) return fault;
    Replayed round;
    if (Fault fault = replay_tricks(record, round)) return fault;
    if (Fault fault = check_scores_and_turn(record, round)) return fault;
    if (Fault fault = check_hands(record, round)) return fault;
    if (Fault fault = check_voids(record)) return fault;
    return check_teams(record);
}

}  // namespace quorv::quorvan::round
