#include "cardrules/bot_convert.hpp"

#include <string>

namespace quorv::cardrules {

namespace {

std::vector<long> seats_from_py(py::handle seats) {
    std::vector<long> result;
    for (py::handle seat : seats) result.push_back(seat.cast<long>());
    return result;
}

}  // namespace

bots::BotView evaluator_view(py::handle player) {
    bots::BotView view;
    view.player_id = py::getattr(player, "player_id").cast<long>();
    view.partner_id = seats_from_py(py::getattr(player, "partner_id"));
    view.hand = cards_from_py(py::getattr(player, "hand"));
    view.trump = rules::TrumpRules(trump_from_py(py::getattr(player, "trump_suit"), py::getattr(player, "trump_rank")));
    return view;
}

bots::BotView player_view(py::handle player) {
    bots::BotView view = evaluator_view(player);
    py::object voids = py::getattr(player, "suit_empty_players");
    for (py::handle key : voids) {
        py::object seats = voids[key];
        view.suit_empty_players.push_back({py::str(key).cast<std::string>(), seats_from_py(seats)});
    }
    view.in_attack_team = py::bool_(py::getattr(player, "in_attack_team")).cast<bool>();
    view.total_attack_score = py::getattr(player, "total_attack_score").cast<long>();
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
    PyObject* copy = PySequence_List(items.ptr());
    if (copy == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::list>(copy);
}

}  // namespace quorv::cardrules
