/*
 * Holds the bilingual wording of the online table, which the handlers and turns pass through
 * localized() when they show it. Where a name or suit stands in the middle, the code joins before,
 * value and after with nothing added, so the spaces at the edges of the parts separate the words.
 * Both languages must therefore take the value at the same point.
 */
#pragma once
// The online table's own texts, English and Chinese. Texts around a name are split into the
// part before and the part after it.
#include "quorvan/texts.hpp"

namespace quorv::quorvan::online {

// Entering a table and the kick.
inline constexpr Bilingual kJoinTableTitle{"Join Table", "加入牌桌"};
inline constexpr Bilingual kUnableToJoin{"Unable to join table.", "无法加入牌桌."};
inline constexpr Bilingual kLoadingTable{"Loading the game table...", "正在加载牌桌..."};
inline constexpr Bilingual kTableGoneTitle{"Table Closed", "牌桌已关闭"};
inline constexpr Bilingual kTableGone{"This table is no longer available.\nYou are back at the single-player table.",
                                      "该牌桌已不存在。\n你已回到单人牌桌。"};
inline constexpr Bilingual kMultipleLoginTitle{"Multiple Login", "多次登录"};
inline constexpr Bilingual kLoggedOutElsewhere{"You have been logged out due to \nlatest login from another device or browser.",
                                               "你已被登出,因为你 \n已在其他设备或浏览器上登录。"};

// Invitations and join requests.
inline constexpr Bilingual kInviteDeclined{" chooses not to join this time.", " 选择这次不加入牌桌。"};
// Follows the host's nickname directly, hence the leading space: the name "Host" gives "Host
// rejected your join request."
inline constexpr Bilingual kJoinRejected{" rejected your join request.", " 拒绝了您的加入请求。"};
inline constexpr Bilingual kJoinAccepted{" accepted your join request.", " 接受了您的加入请求。"};
// Shown right after kJoinAccepted on the same label when an approval has a status other than
// "approved", so it replaces that line.
inline constexpr Bilingual kWaitingForRound{"Waiting for current game to finish...", "等待当前牌局结束..."};
// Shown when the ready notice for a waiting request arrives, just before the move to the table.
inline constexpr Bilingual kJoiningTable{"Joining table ...", "加入牌桌 。。。"};
// Plain strings with no Chinese form: they stand in when the payload's name is missing, None or
// empty, whatever the language.
inline constexpr const char* kDefaultHostName = "Host";
inline constexpr const char* kDefaultRequesterName = "Requester";

// The private round channel.
inline constexpr Bilingual kBottomTimedOut{"You timed out. System automatically put 8 cards to bottom.",
                                           "你超时了。系统自动为你下了底牌。"};
// The popup that asks whether to skip is posted with a delay of 7 seconds after this line, within
// the 30 named here.
inline constexpr Bilingual kAntiCallOffer{"Do you want to anti-call? You can think for 30 seconds.",
                                          "你想反主吗？你可以考虑 30 秒钟。"};
// With a suit shown as Hearts the parts give "You anti-called Hearts."; the closing part lets each
// language end in its own full stop.
inline constexpr Bilingual kOwnAntiCallBefore{"You anti-called ", "你反主了 "};
inline constexpr Bilingual kOwnAntiCallAfter{".", "。"};

// The turns.
inline constexpr Bilingual kSelectedBefore{"You've selected ", "你选了 "};
inline constexpr Bilingual kSelectedAfter{" cards, click the 'Assign' button to put them to the bottom.",
                                          " 张牌，点击“压底”按钮将其放到底牌。"};
// Put on the label when Play is enabled, and replaced by an empty text once the cards are sent.
inline constexpr Bilingual kServerPlaysSoon{"If taking more than one minute, server will play for you.",
                                            "如果用时超过一分钟，系统将自动为你出牌。"};

// Table notices, the end of a round, the deal and the calls.
inline constexpr Bilingual kTableCrashed{"An error occurred on the table. Please restart.", "牌桌发生错误，请重新开始。"};
inline constexpr Bilingual kChatSays{" says: ", " 说: "};
inline constexpr Bilingual kMutedBefore{"Player ", "玩家 "};
inline constexpr Bilingual kMutedAfter{" has been muted.", " 已被禁言。"};
inline constexpr Bilingual kNewRoundStarted{"A new round has started!", "新一局开始了！"};
inline constexpr Bilingual kTableNotReady{"Table is not ready yet ...", "牌桌还没有准备好..."};
inline constexpr Bilingual kNoCallEnded{"No player called a card, round ended.", "这一轮没有玩家亮牌，牌局结束。"};
inline constexpr Bilingual kInvalidPlayEnded{"The current round has ended due to an invalid play.",
                                             "有无效出牌,此轮牌局结束。"};
inline constexpr Bilingual kRoundEnded{"The current round has ended!", "这一轮牌局结束了！"};
inline constexpr Bilingual kDealing{"Dealing cards...", "正在发牌..."};
inline constexpr Bilingual kAssignedBefore{"You are assigned to call ", "你被分配亮牌 "};
inline constexpr Bilingual kCalledBefore{"You called the suit ", "你亮了 "};
// Completes either opening above once the suit is put between them.
inline constexpr Bilingual kHostAfter{" and are the host of this round.", "，是本轮的庄家。"};
inline constexpr Bilingual kOtherCalled{" called the card and is the host of this round.", " 亮牌了，是本轮的庄家。"};
inline constexpr Bilingual kOtherAntiCalled{" anti-called trump suit: ", " 反主了 "};
inline constexpr Bilingual kOtherAntiCalledAfter{".", "。"};

// Tricks, seats and the end of the table.
inline constexpr Bilingual kNoAntiCall{"No player anti-called.", "没有玩家反主。"};
inline constexpr Bilingual kSeatJoined{" joined the table.", " 加入了牌桌。"};
inline constexpr Bilingual kSeatLeft{" left the table.", " 离开了牌桌。"};
inline constexpr Bilingual kBecomeManager{"You become the table manager.", "你成为了牌桌管理员。"};
inline constexpr Bilingual kDissolved{"Table has been dissolved.", "牌桌已解散。"};

}  // namespace quorv::quorvan::online
