#pragma once
// A bot seen by the core, built from card texts: seat 0, partner 2, hearts trump, rank 7.
#include <string>
#include <vector>

#include "core/bots/bot_view.hpp"
#include "core/bots/trick.hpp"
#include "tests/core/rules/card_text.hpp"

namespace quorv::bots::testing {

using rules::testing::cards;

inline BotView bot(const std::string& hand, std::vector<long> partners = {2},
                   rules::TrumpSettings trump = rules::TrumpSettings::with_suit(rules::Suit::Hearts)) {
    BotView view;
    view.player_id = 0;
    view.partner_id = std::move(partners);
    view.hand = cards(hand);
    view.trump = rules::TrumpRules(trump);
    return view;
}

inline Trick trick(std::initializer_list<std::pair<long, const char*>> entries) {
    Trick result;
    for (const auto& [seat, text] : entries) result.push_back({seat, cards(text)});
    return result;
}

}  // namespace quorv::bots::testing
