// StrategicEvaluator as Python sees it: a plain class whose one attribute `bot` is read
// afresh on every call; the judging itself is the core evaluator's.
#include <pybind11/stl.h>

#include "cardrules/bot_bindings.hpp"
#include "cardrules/bot_convert.hpp"
#include "cardrules/bot_follow_context.hpp"
#include "cardrules/bot_log.hpp"
#include "cardrules/exports.hpp"
#include "core/bots/evaluator.hpp"
#include "toolkit/class_builder.hpp"

namespace quorv::cardrules {

namespace {

using bots::StrategicEvaluator;

// Calls `judge(evaluator, cards, context)` on the evaluator of `self`'s bot.
template <typename Judge>
auto judge_play(const py::object& self, const py::object& play, const py::object& context, Judge&& judge) {
    bots::BotView view = evaluator_view(self.attr("bot"));
    Cards cards = cards_from_py(play);
    // The record views the trick and cards stored in core_context, so this local has to live until
    // `judge` has returned.
    const CoreFollowContext core_context(context);
    const bots::FollowContext& record = core_context.record();
    return judge(StrategicEvaluator(view), cards, record);
}

// The counterpart of judge_play for judgements that depend only on cards: no context is read, so
// callers need not have one. Both run with the GIL held, unlike choose().
template <typename Judge>
auto judge_cards(const py::object& self, const py::object& cards, Judge&& judge) {
    bots::BotView view = evaluator_view(self.attr("bot"));
    return judge(StrategicEvaluator(view), cards_from_py(cards));
}

// Ranks converted copies of the plays but answers with the caller's own card objects. `plays` and
// `originals` grow in step, so the index the core returns for one is valid for the other: if the
// core picks index 2, the third play passed in is returned.
py::object choose(const py::object& self, const py::object& legal_plays, const py::object& context) {
    // None is tested first because py::len(None) would raise TypeError instead of this ValueError.
    // Taking the length also means that a generator is refused before the loop below could use it
    // up.
    if (legal_plays.is_none() || py::len(legal_plays) == 0) {
        throw py::value_error("StrategicEvaluator received no legal plays");
    }
    bots::BotView view = evaluator_view(self.attr("bot"));
    bots::PlayList plays;
    std::vector<py::object> originals;
    for (py::handle play : legal_plays) {
        plays.add(cards_from_py(play));
        originals.push_back(py::reinterpret_borrow<py::object>(play));
    }
    const CoreFollowContext core_context(context);
    const bots::FollowContext& record = core_context.record();
    // The GIL is released while this lambda runs, so it may touch only the C++ values converted
    // above and no Python object.
    std::size_t best = run_released(
        [&](core::LogSink& log) { return StrategicEvaluator(view).choose(plays, record, log); });
    // A new list, so that changing the result leaves the play inside `legal_plays` as it was.
    return list_copy(originals[best]);
}

// Recursion splices nested lists into one flat list in their original order: [a, [b, [c]], d]
// becomes [a, b, c, d]. None as the whole value gives an empty list, and any other non-list
// becomes a list of one.
py::list flatten_structure_cards(const py::handle& value) {
    py::list flattened;
    if (value.is_none()) return flattened;
    if (!PyList_Check(value.ptr())) {
        flattened.append(value);
        return flattened;
    }
    for (py::handle item : value) {
        // Only lists are opened; a tuple, or a None inside a list, is kept as a single element.
        if (PyList_Check(item.ptr())) {
            for (py::handle inner : flatten_structure_cards(item)) flattened.append(inner);
        } else {
            flattened.append(item);
        }
    }
    return flattened;
}

// Works on a copy, so `cards` is unchanged. Each entry of `removed` takes out one equal card: [a,
// a, b] without [a] leaves [a, b]. A card that is not there makes list.remove raise ValueError.
py::list remove_cards_once(const py::object& cards, const py::object& removed) {
    py::list result = list_copy(cards);
    for (py::handle card : removed) result.attr("remove")(card);
    return result;
}

int card_points_of(const py::object& cards) {
    int points = 0;
    for (py::handle card : cards) points += card_points(card);
    return points;
}

// (card value, printed card) per card, ascending: the core's order, with the texts Python compares.
py::list stable_play_key(const py::object& self, const py::object& play) {
    bots::BotView view = evaluator_view(self.attr("bot"));
    std::vector<std::pair<int, std::string>> key;
    for (Card card : cards_from_py(play)) key.emplace_back(view.trump.value(card), rules::card_repr(card));
    // Pairs sort by card value and then by text, so cards of equal value still have a fixed order
    // and the key does not depend on how the play was arranged.
    std::sort(key.begin(), key.end());
    py::list result;
    for (const auto& [value, text] : key) result.append(py::make_tuple(value, text));
    return result;
}

}  // namespace

void register_strategic_evaluator(py::module_& m) {
    toolkit::ClassBuilder builder("StrategicEvaluator", "QuorvCode.cardrules", {toolkit::object_type()});
    builder.attribute("__doc__", py::str("Ranks a bot's complete legal follow plays and picks the best."));
    // Only the reference to the bot is stored. Once the bot keeps this evaluator in `_evaluator`,
    // the two objects refer to each other.
    builder.plain_init([](py::object self, py::object bot) { self.attr("bot") = bot; }, py::arg("self"), py::arg("bot"));
    builder.method("choose", &choose, py::arg("self"), py::arg("legal_plays"), py::arg("context"));
    builder.method(
        "score",
        [](py::object self, py::object play, py::object context) {
            return judge_play(self, play, context, [](const StrategicEvaluator& e, const Cards& p,
                                                      const bots::FollowContext& c) { return e.score(p, c); });
        },
        py::arg("self"), py::arg("play"), py::arg("context"));

    // `auto member` takes any member function called with cards and a context, whatever it
    // returns. The inner lambdas hold `member` by value because the bound method outlives this
    // registration call.
    auto add_play_judgement = [&](const char* name, auto member) {
        builder.method(
            name,
            [member](py::object self, py::object play, py::object context) {
                return judge_play(self, play, context,
                                  [member](const StrategicEvaluator& e, const Cards& p, const bots::FollowContext& c) {
                                      return (e.*member)(p, c);
                                  });
            },
            py::arg("self"), py::arg("play"), py::arg("context"));
    };
    add_play_judgement("_should_rescue_partner_ten_on_low_trump",
                       &StrategicEvaluator::should_rescue_partner_ten_on_low_trump);
    add_play_judgement("_should_trump_partner_low_side_suit", &StrategicEvaluator::should_trump_partner_low_side_suit);
    add_play_judgement("_should_take_over_low_partner_trump", &StrategicEvaluator::should_take_over_low_partner_trump);
    add_play_judgement("_wins_current_trick", &StrategicEvaluator::wins_current_trick);

    // The pointer type is written out here, so only judgements that take cards alone and return
    // double fit. `argument` sets the Python parameter name, which differs between methods and
    // matters to callers passing it by keyword.
    auto add_cards_judgement = [&](const char* name, const char* argument, double (StrategicEvaluator::*member)(
                                                                              std::span<const Card>) const) {
        builder.method(
            name,
            [member](py::object self, py::object cards) {
                return judge_cards(self, cards,
                                   [member](const StrategicEvaluator& e, const Cards& c) { return (e.*member)(c); });
            },
            py::arg("self"), py::arg(argument));
    };
    add_cards_judgement("_raw_card_cost", "play", &StrategicEvaluator::raw_card_cost);
    add_play_judgement("_winning_margin_penalty", &StrategicEvaluator::winning_margin_penalty);
    add_cards_judgement("_structure_preservation_score", "play", &StrategicEvaluator::structure_preservation_score);
    add_cards_judgement("_hand_structure_value", "cards", &StrategicEvaluator::hand_structure_value);
    // The class is passed in but not used, since flattening needs no state.
    builder.classmethod(
        "_flatten_structure_cards", [](py::object, py::object value) { return flatten_structure_cards(value); },
        py::arg("cls"), py::arg("value"));
    // Three Python names lead to junk_filler_preservation_score: this one,
    // `_junk_trump_avoidance_score` and `_junk_filler_preservation_score`. They give the same
    // score for the same bot and cards, so a change to the core method alters all three.
    add_cards_judgement("_shorter_suit_filler_score", "filler_cards",
                        &StrategicEvaluator::junk_filler_preservation_score);
    // `context` must be given, and by keyword, but it is not read; the score comes from the filler
    // cards and the bot's view.
    builder.method(
        "_junk_trump_avoidance_score",
        [](py::object self, py::object filler_cards, py::object /*context*/) {
            return judge_cards(self, filler_cards, [](const StrategicEvaluator& e, const Cards& c) {
                return e.junk_filler_preservation_score(c);
            });
        },
        py::arg("self"), py::arg("filler_cards"), py::kw_only(), py::arg("context"));
    add_cards_judgement("_junk_filler_preservation_score", "filler_cards",
                        &StrategicEvaluator::junk_filler_preservation_score);
    add_cards_judgement("_hand_shape_score", "play", &StrategicEvaluator::hand_shape_score);
    builder.staticmethod("_card_points", &card_points_of, py::arg("cards"));
    builder.staticmethod("_remove_cards_once", &remove_cards_once, py::arg("cards"), py::arg("removed"));
    builder.method("_stable_play_key", &stable_play_key, py::arg("self"), py::arg("play"));
    set_public(m, "StrategicEvaluator", builder.build());
}

}  // namespace quorv::cardrules
