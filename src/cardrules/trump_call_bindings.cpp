/*
 * Connects Python to the rules for calling trump, forming teams and countering a call. Arguments
 * are checked and converted first, then the rules decide, and suits, ranks and seats are turned
 * back into Python texts and lists. find_partners also changes its input by writing partner_id on
 * the players, and choose_trump draws from Python's random module when no hand makes a call.
 */
#include "cardrules/card_convert.hpp"
#include "cardrules/exports.hpp"
#include "cardrules/registration.hpp"
#include "core/rules/trump_call.hpp"

namespace quorv::cardrules {

namespace {

py::str evaluate_hand_strength(const py::handle& hand, const py::handle& trump_rank) {
    Cards cards = cards_from_list(hand, "hand");
    std::optional<std::string_view> rank_text = text_of(trump_rank);
    // A value that is not text is a TypeError, while text that is no usable rank is a ValueError
    // further down.
    if (!rank_text) {
        throw py::type_error("trump_rank must be a str, not " +
                             py::str(py::type::handle_of(trump_rank).attr("__name__")).cast<std::string>());
    }
    std::optional<rules::Rank> rank = rules::rank_from_text(*rank_text);
    // The jokers are parsed as ranks too, so they have to be excluded by name: neither can be the
    // trump rank.
    if (!rank || *rank == rules::Rank::BlackJoker || *rank == rules::Rank::RedJoker) {
        throw py::value_error("trump_rank must be one of RANKS, not " + py::repr(trump_rank).cast<std::string>());
    }
    return text_to_py(rules::suit_text(rules::evaluate_hand_strength(cards, *rank)));
}

py::tuple choose_trump(const py::handle& bots_hands) {
    require_list(bots_hands, "bots_hands");
    std::vector<Cards> hands;
    for (py::handle hand : bots_hands) hands.push_back(cards_from_list(hand, "each hand of bots_hands"));
    // The same rank is returned whether a hand calls or the suit is drawn at random.
    const py::str lead_rank = text_to_py(rules::rank_text(rules::kLeadRank));
    if (std::optional<rules::TrumpCall> call = rules::choose_trump(hands)) {
        return py::make_tuple(call->seat, text_to_py(rules::suit_text(call->suit)), lead_rank);
    }
    // When no hand calls, seat 0 gets a randomly chosen suit. The function is looked up in the
    // random module at call time, so a seeded generator or a replaced choice takes effect.
    return py::make_tuple(0, py::module_::import("random").attr("choice")(suits_to_py()), lead_rank);
}

py::list seats_to_py(const std::vector<int>& seats) {
    py::list list;
    for (int seat : seats) list.append(seat);
    return list;
}

py::tuple find_partners(const py::object& bots, const py::handle& called_card) {
    const Card called = card_from_py(called_card);
    std::vector<int> seats;
    std::vector<Cards> hands;
    for (py::handle player : bots) {
        // Seats and hands are gathered in one pass, so the same index means the same player in
        // both vectors.
        seats.push_back(player.attr("player_id").cast<int>());
        hands.push_back(cards_from_py(player.attr("hand")));
    }
    rules::Teams teams = rules::find_partners(seats, hands, called);
    // Players are fetched again by subscript with their seat number, so bots must answer bots[2]
    // with the player whose player_id is 2. The lists are set on the caller's own objects, and the
    // returned bots is the object passed in.
    for (const auto& [seat, partners] : teams.partners) bots[py::int_(seat)].attr("partner_id") = seats_to_py(partners);
    return py::make_tuple(bots, seats_to_py(teams.defense), seats_to_py(teams.attack));
}

rules::CallSuit call_suit_from_py(const py::handle& value) {
    std::optional<std::string_view> name = text_of(value);
    std::optional<rules::CallSuit> suit = name ? rules::call_suit_from_text(*name) : std::nullopt;
    // A value that is not text and a text naming no suit end alike, in a KeyError carrying the
    // value's repr.
    if (!suit) throw py::key_error(py::repr(value).cast<std::string>());
    return *suit;
}

py::tuple check_anti_call(const py::handle& anti_suits, const py::handle& hand, const py::handle& anti_called_trump,
                          bool is_user) {
    std::vector<rules::CallSuit> offered;
    for (py::handle suit : anti_suits) offered.push_back(call_suit_from_py(suit));
    std::optional<rules::CallSuit> in_force;
    // None leaves in_force empty, which tells the rules that there is no earlier counter-call; any
    // other value must name a suit or the KeyError is raised.
    if (!anti_called_trump.is_none()) in_force = call_suit_from_py(anti_called_trump);
    // A user's hand is not looked at.
    const Cards held = is_user ? Cards() : cards_from_py(hand);
    rules::CounterCall call = rules::check_anti_call(offered, held, in_force, is_user);
    py::list suits;
    // Offers go back as suit texts in the order the rules list them.
    for (rules::CallSuit suit : call.suits) suits.append(text_to_py(rules::call_suit_text(suit)));
    return py::make_tuple(call.able, suits);
}

}  // namespace

void register_trump_call(py::module_& m) {
    def_public(m, "evaluate_hand_strength", &evaluate_hand_strength, py::arg("hand"), py::arg("trump_rank"),
               "The suit the hand would call with its trump-rank cards.");
    def_public(m, "choose_trump", &choose_trump, py::arg("bots_hands"),
               "(seat, trump suit, trump rank): the first hand holding a seven calls.");
    def_public(m, "find_partners", &find_partners, py::arg("bots"), py::arg("called_card"),
               "(bots, defense_team, attack_team); sets every player's partner_id.");
    def_public(m, "check_anti_call", &check_anti_call, py::arg("anti_suits"), py::arg("hand"),
               py::arg("anti_called_trump") = py::none(), py::arg("is_user") = false,
               "(able_anti_call, anti_call_suits): the counter-calls the hand may make.");
}

}  // namespace quorv::cardrules
