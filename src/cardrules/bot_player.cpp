// RuleBasedBot: the shared player interface as plain, freely assignable attributes, and
// the bot's turn computed by the core with the GIL released.
#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "cardrules/bot_bindings.hpp"
#include "cardrules/bot_convert.hpp"
#include "cardrules/bot_follow_context.hpp"
#include "cardrules/bot_log.hpp"
#include "cardrules/exports.hpp"
#include "cardrules/bot_names.hpp"
#include "core/bots/bot_play.hpp"
#include "core/bots/follow_generation.hpp"
#include "toolkit/class_builder.hpp"

namespace quorv::cardrules {

namespace {

// Sets up the attributes through normal Python assignment, with new lists and dicts on each call
// so that no two bots share one. `_evaluator` is left unset; strategic_evaluator() adds it when
// first needed.
void init_bot(py::object self, py::object player_id, py::object trump_suit, py::object trump_rank) {
    BotNames& a = bot_names;
    const py::int_ zero(0);
    self.attr(a.player_id.get()) = player_id;
    self.attr(a.partner_id.get()) = py::list();
    self.attr(a.hand.get()) = py::list();
    py::dict calling_card_counts;
    // Counts are kept for the four suits and the two jokers, with no "TRUMP" key.
    for (toolkit::InternedName* key : {&a.spades, &a.hearts, &a.clubs, &a.diamonds, &a.black_joker, &a.red_joker}) {
        calling_card_counts[key->get()] = zero;
    }
    self.attr(a.calling_card_counts.get()) = calling_card_counts;
    self.attr(a.trump_suit.get()) = trump_suit;
    self.attr(a.trump_rank.get()) = trump_rank;
    self.attr(a.score.get()) = zero;
    py::dict suit_empty_players;
    // Here the keys are the four suits and "TRUMP"; the jokers have no entry of their own.
    for (toolkit::InternedName* key : {&a.spades, &a.hearts, &a.clubs, &a.diamonds, &a.trump}) {
        suit_empty_players[key->get()] = py::list();
    }
    self.attr(a.suit_empty_players.get()) = suit_empty_players;
    self.attr(a.is_flush_failed.get()) = py::bool_(false);
    self.attr(a.flush_failed_cards.get()) = py::list();
    self.attr(a.is_anti_called.get()) = py::bool_(false);
    self.attr(a.in_attack_team.get()) = py::bool_(false);
    self.attr(a.total_attack_score.get()) = zero;
}

// Copies the player and trick into core records, computes the turn on those copies without the
// GIL, and returns the chosen cards. The bot's `hand` is not changed here, so removing the played
// cards is left to the caller.
py::list play(py::object self, py::object trick) {
    bots::BotView view = player_view(self);
    bots::Trick record = trick_from_py(trick);
    bots::TurnChoice choice = run_released([&](core::LogSink& log) { return bots::play_turn(view, record, log); });
    // The result is dropped on purpose: the core has already judged the plays, and this call only
    // makes sure that `_evaluator` exists on the bot after a turn that used an evaluator.
    if (choice.used_evaluator) strategic_evaluator(self);
    return cards_to_py(choice.cards);
}

// These are the context's sixteen field names plus `candidate`, with one difference: the context's
// `current_winner` is called `current_trick_winner` here.
constexpr std::array<const char*, 17> kFollowArguments = {
    "trick",          "lead_player",          "lead_cards",          "lead_pattern",   "lead_suit",
    "required_count", "matched_suit",         "matched_pattern",     "candidate",      "current_trick_winner",
    "current_winner_cards", "current_trick_score", "is_last_player", "partner_is_strong", "partner_is_lead",
    "has_strong_lead", "must_beat"};

// The seventeen arguments are keyword-only and all required.
void check_follow_arguments(const py::kwargs& arguments) {
    // Missing names are looked for first and in array order, so a call with several mistakes
    // reports the first missing argument.
    for (const char* name : kFollowArguments) {
        if (!arguments.contains(name)) {
            throw py::type_error(std::string("_choose_follow_play() missing required keyword-only argument: '") +
                                 name + "'");
        }
    }
    // The method is bound with a catch-all **kwargs, which accepts any name, so unknown ones have
    // to be refused by hand.
    for (auto item : arguments) {
        std::string name = py::str(item.first);
        if (std::find_if(kFollowArguments.begin(), kFollowArguments.end(),
                         [&](const char* known) { return name == known; }) == kFollowArguments.end()) {
            throw py::type_error("_choose_follow_play() got an unexpected keyword argument '" + name + "'");
        }
    }
}

py::list plays_to_py(const bots::PlayList& plays) {
    py::list result;
    for (std::size_t i = 0; i < plays.size(); ++i) result.append(cards_to_py(plays[i]));
    return result;
}

// Packs the arguments into a context, lets the core list the legal plays, and has the bot's Python
// evaluator pick one. Without any legal play the core's fallback decides instead.
py::list choose_follow_play(py::object self, const py::kwargs& arguments) {
    check_follow_arguments(arguments);
    std::array<py::object, kFollowContextFields.size()> fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // One field has another name on this side: for "current_winner" the value is taken from
        // arguments["current_trick_winner"]; the other fields use their own names.
        const char* source = std::string_view(kFollowContextFields[i]) == "current_winner" ? "current_trick_winner"
                                                                                            : kFollowContextFields[i];
        fields[i] = arguments[source];
    }
    py::object candidate = arguments["candidate"];
    // The Python context is needed as well as the C++ one, because the evaluator's choose() takes
    // it; reading the core record from it gives both the same values.
    py::object context = make_follow_context(fields);
    const CoreFollowContext core_context(context);
    const bots::FollowContext& record = core_context.record();
    bots::BotView view = evaluator_view(self);
    Cards candidate_cards = cards_from_py(candidate);
    // Generating plays writes no log lines, so the sink is ignored; run_released is used here to
    // release the GIL.
    bots::PlayList legal = run_released([&](core::LogSink&) {
        return bots::generate_legal_follow_plays(view, candidate_cards, record);
    });
    // This case has to be settled before the evaluator is asked, since its choose() raises
    // ValueError for an empty list.
    if (legal.empty()) {
        return cards_to_py(run_released(
            [&](core::LogSink& log) { return bots::fallback_follow_play(view, record, candidate_cards, log); }));
    }
    py::list plays = plays_to_py(legal);
    // choose() is looked up on the Python object, so an evaluator assigned to `_evaluator` is
    // respected. play() differs: its choice comes from the core directly.
    return strategic_evaluator(self).attr("choose")(plays, context);
}

// Gives Python the same generator that choose_follow_play uses, but with the limit on combinations
// open to the caller; the default is the core's kMaxFollowCombinations.
py::list generate_legal_follow_plays(py::object self, py::object candidate_pool, py::object context,
                                     std::uint64_t max_combinations) {
    bots::BotView view = evaluator_view(self);
    const CoreFollowContext core_context(context);
    // The record refers to data inside core_context, and both it and `pool` must stay alive until
    // run_released returns.
    const bots::FollowContext& record = core_context.record();
    Cards pool = cards_from_py(candidate_pool);
    return plays_to_py(run_released([&](core::LogSink&) {
        return bots::generate_legal_follow_plays(view, pool, record, max_combinations);
    }));
}

// Removes one equal card from a copy of the hand for each selected card, and skips cards that are
// not there, where remove_cards_once would raise. With hand [a, a, b] and selected [a, c] the
// result is [a, b].
py::list cards_not_already_in(py::object self, py::object selected) {
    py::list rest = list_copy(self.attr("hand"));
    for (py::handle card : selected) {
        if (rest.contains(card)) rest.attr("remove")(card);
    }
    return rest;
}

// Counts cards by their text. std::map keeps the texts sorted, so plays with the same cards in
// another order share a key: cards printed as x, y, x give [("x", 2), ("y", 1)].
py::list multiset_play_key(py::object, py::object play) {
    std::map<std::string, int> counts;
    for (py::handle card : play) ++counts[py::str(card).cast<std::string>()];
    py::list key;
    for (const auto& [text, count] : counts) key.append(py::make_tuple(text, count));
    return key;
}

}  // namespace

// A missing attribute and one set to None are treated alike: a new evaluator is made and stored on
// the bot, so later calls get the same object. Setting `_evaluator` to None therefore makes the
// next call build another. The class is taken from the module by name, so it must be registered
// before the first call.
py::object strategic_evaluator(py::object self) {
    py::object evaluator = toolkit::attribute_or_none(self, bot_names.evaluator.get());
    if (evaluator.is_none()) {
        evaluator = module_attr("StrategicEvaluator")(self);
        self.attr(bot_names.evaluator.get()) = evaluator;
    }
    return evaluator;
}

void register_rule_based_bot(py::module_& m) {
    toolkit::ClassBuilder builder("RuleBasedBot", "QuorvCode.cardrules", {toolkit::object_type()});
    builder.attribute("__doc__", py::str("A computer-controlled seat; its attributes are the shared player interface."));
    builder.plain_init(&init_bot, py::arg("self"), py::arg("player_id"), py::arg("trump_suit"), py::arg("trump_rank"));
    // Membership is tested with Python's `in` on the current `partner_id`, so a seat matches by
    // equality and an empty list has no partners.
    builder.method(
        "is_partner", [](py::object self, py::object player) { return self.attr("partner_id").contains(player); },
        py::arg("self"), py::arg("player"));
    builder.method(
        "lead_strong_cards",
        [](py::object self, py::object cards) {
            return bots::lead_strong_cards(evaluator_view(self), cards_from_py(cards));
        },
        py::arg("self"), py::arg("cards"));
    builder.method("_strategic_evaluator", &strategic_evaluator, py::arg("self"));
    // Only `self` is declared, so the remaining keywords arrive unchecked and
    // check_follow_arguments can raise its own messages for them.
    builder.method(
        "_choose_follow_play",
        [](py::object self, py::kwargs arguments) { return choose_follow_play(std::move(self), arguments); },
        py::arg("self"));
    builder.method("_generate_legal_follow_plays", &generate_legal_follow_plays, py::arg("self"), py::kw_only(),
                   py::arg("candidate_pool"), py::arg("context"),
                   py::arg("max_combinations") = bots::kMaxFollowCombinations);
    builder.method(
        "_is_generated_follow_play_legal",
        [](py::object self, py::object play, py::object context, py::object candidate_pool) {
            // The temporary CoreFollowContext lives until the end of this full expression, which
            // covers the call. Keeping only the reference from record() in a separate statement
            // would leave it dangling.
            return bots::is_generated_follow_play_legal(evaluator_view(self), cards_from_py(play),
                                                        CoreFollowContext(context).record(),
                                                        cards_from_py(candidate_pool));
        },
        py::arg("self"), py::arg("play"), py::arg("context"), py::arg("candidate_pool"));
    builder.method(
        "_bounded_candidate_subsets",
        [](py::object self, py::object pool, int required) {
            py::list result;
            for (const Cards& cards : bots::bounded_candidate_subsets(evaluator_view(self), cards_from_py(pool), required)) {
                result.append(cards_to_py(cards));
            }
            return result;
        },
        py::arg("self"), py::arg("pool"), py::arg("required"));
    builder.method("_cards_not_already_in", &cards_not_already_in, py::arg("self"), py::arg("selected"));
    builder.method("_multiset_play_key", &multiset_play_key, py::arg("self"), py::arg("play"));
    builder.method("play", &play, py::arg("self"), py::arg("trick"));
    set_public(m, "RuleBasedBot", builder.build());
}

}  // namespace quorv::cardrules
