#pragma once
// The names the bots' bindings use over and over, interned: the player attributes they read
// and write, and the keys of the per-suit records.
#include "toolkit/interned_name.hpp"

namespace quorv::cardrules {

struct BotNames {
    toolkit::InternedName player_id{"player_id"};
    toolkit::InternedName partner_id{"partner_id"};
    toolkit::InternedName hand{"hand"};
    toolkit::InternedName calling_card_counts{"calling_card_counts"};
    toolkit::InternedName trump_suit{"trump_suit"};
    toolkit::InternedName trump_rank{"trump_rank"};
    toolkit::InternedName score{"score"};
    toolkit::InternedName suit_empty_players{"suit_empty_players"};
    toolkit::InternedName is_flush_failed{"is_flush_failed"};
    toolkit::InternedName flush_failed_cards{"flush_failed_cards"};
    toolkit::InternedName is_anti_called{"is_anti_called"};
    toolkit::InternedName in_attack_team{"in_attack_team"};
    toolkit::InternedName total_attack_score{"total_attack_score"};
    toolkit::InternedName evaluator{"_evaluator"};
    toolkit::InternedName play{"play"};
    // The keys of the per-suit records: "♠", "♥", "♣", "♦", then "BJ", "RJ" and "TRUMP".
    toolkit::InternedName spades{"\u2660"};
    toolkit::InternedName hearts{"\u2665"};
    toolkit::InternedName clubs{"\u2663"};
    toolkit::InternedName diamonds{"\u2666"};
    toolkit::InternedName black_joker{"BJ"};
    toolkit::InternedName red_joker{"RJ"};
    toolkit::InternedName trump{"TRUMP"};
};
extern BotNames bot_names;

}  // namespace quorv::cardrules
