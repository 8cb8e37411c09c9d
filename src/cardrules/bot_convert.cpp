/*
 * Copies Python players, tricks, suits and tags into the core's own records, which can then be
 * used while the GIL is released. The full player view is built on top of the evaluator's smaller
 * one, so a change to the smaller view reaches both. The conversions read Python objects and
 * therefore need the GIL.
 */
#include "cardrules/bot_convert.hpp"

#include <string>

#include "cardrules/bot_names.hpp"

namespace quorv::cardrules {

namespace {

std::vector<long> seats_from_py(py::handle seats) {
    std::vector<long> result;
    for (py::handle seat : seats) result.push_back(seat.cast<long>());
    return result;
}

}  // namespace

bots::BotView evaluator_view(py::handle player) {
    BotNames& a = bot_names;
    bots::BotView view;
    view.player_id = player.attr(a.player_id.get()).cast<long>();
    view.partner_id = seats_from_py(player.attr(a.partner_id.get()));
    view.hand = cards_from_py(player.attr(a.hand.get()));
    view.trump = rules::TrumpRules(trump_from_py(player.attr(a.trump_suit.get()), player.attr(a.trump_rank.get())));
    return view;
}

bots::BotView player_view(py::handle player) {
    BotNames& a = bot_names;
    bots::BotView view = evaluator_view(player);
    py::object voids = player.attr(a.suit_empty_players.get());
    // Iterating the mapping yields its keys, so the seats are looked up per key; the key is kept
    // as text.
    for (py::handle key : voids) {
        py::object seats = voids[key];
        view.suit_empty_players.push_back({py::str(key).cast<std::string>(), seats_from_py(seats)});
    }
    // py::bool_ applies Python truthiness, so a value such as 0 or an empty list is accepted as
    // false.
    view.in_attack_team = py::bool_(player.attr(a.in_attack_team.get())).cast<bool>();
    view.total_attack_score = player.attr(a.total_attack_score.get()).cast<long>();
    return view;
}

bots::Trick trick_from_py(py::handle trick) {
    bots::Trick result;
    for (py::handle entry : trick) {
        TrickEntry parts = trick_entry(entry);
        result.push_back({parts.player.cast<long>(), cards_from_py(parts.play)});
    }
    return result;
}

rules::EffectiveSuit effective_suit_from_py(py::handle value) {
    if (std::optional<std::string_view> text = text_of(value)) {
        if (*text == "TRUMP") return rules::EffectiveSuit::Trump;
        if (std::optional<rules::Suit> suit = rules::plain_suit_from_text(*text)) return rules::plain_effective_suit(*suit);
    }
    // Reached by values that are not text as well as by unknown text, so the message shows the
    // value's repr.
    throw py::value_error("not an effective suit: " + py::repr(value).cast<std::string>());
}

std::optional<rules::Pattern> pattern_from_py(py::handle value) {
    std::optional<std::string_view> text = text_of(value);
    if (!text) return std::nullopt;
    return rules::pattern_from_name(*text);
}

rules::FollowTag follow_tag_from_py(py::handle value) {
    std::optional<std::string_view> text = text_of(value);
    if (text && *text == "enough") return rules::FollowTag::Enough;
    if (text && *text == "shorter") return rules::FollowTag::Shorter;
    return rules::FollowTag::None;
}

py::list list_copy(py::handle items) {
    // PySequence_List gives a new reference, which reinterpret_steal takes over without counting
    // it again; on null the pending Python error is rethrown.
    PyObject* copy = PySequence_List(items.ptr());
    if (copy == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::list>(copy);
}

}  // namespace quorv::cardrules
