#pragma once
// The table's own texts, English and Chinese. Texts that run around a name or a number are
// split into the part before and the part after it.
#include "quorvan/texts.hpp"

namespace quorv::quorvan::table {

inline constexpr Bilingual kTableError{"The table could not be drawn.", "牌桌显示出错。"};

// The human's call and counter-call.
inline constexpr Bilingual kCalledBefore{"You called the suit ", "你亮了 "};
inline constexpr Bilingual kCalledAfter{" and are the host of this round.", "，是本轮的庄家。"};
inline constexpr Bilingual kCounterCalledBefore{"You anti-called ", "你反主了 "};
inline constexpr Bilingual kCounterCalledAfter{".", "。"};

// A bot's counter-call: "Player 2 anti-called trump suit: ♥" names the suit by its symbol,
// the Chinese text by its name.
inline constexpr Bilingual kBotCounterCalledBefore{"Player ", "玩家 "};
inline constexpr Bilingual kBotCounterCalledMiddle{" anti-called trump suit: ", " 反主了 "};
inline constexpr Bilingual kBotCounterCalledAfter{"", "。"};

// The bottom.
inline constexpr Bilingual kSelectedBefore{"You've selected ", "你选了 "};
inline constexpr Bilingual kSelectedAfter{" cards, click the 'Assign' button to put them to the bottom.",
                                          " 张牌，点击“确定”按钮将其放到底牌。"};
inline constexpr Bilingual kBothCalledCards{"Cannot assign both called cards to bottom.", "不能将两张亮主牌都放到底牌。"};

// Screen switching and joining tables.
inline constexpr Bilingual kWaitingForFriends{"Waiting for friends to join ...", "等待好友加入 。。。"};
inline constexpr Bilingual kBackToSinglePlayer{"Returned to single player mode.", "回到单人模式。"};
inline constexpr Bilingual kJoinRequested{"Request submitted successfully, waiting for table host to respond ...",
                                          "请求提交成功，等待牌桌管理员回复 ..."};
inline constexpr Bilingual kAlreadyInvited{"You are already on the invitation list for the table.",
                                           "你已经在牌桌邀请名单上。"};
inline constexpr Bilingual kWaitingForRound{"Waiting for current game to finish...", "等待当前牌局结束..."};
inline constexpr Bilingual kJoinFailed{"Failed to submit the request. Try again later.", "请求提交失败，稍后再试。"};

}  // namespace quorv::quorvan::table
