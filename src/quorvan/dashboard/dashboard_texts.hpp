/*
 * Holds the dashboard's wording as compile-time pairs, the English text first and the Chinese
 * second. Handlers pick one half through in_language, while the friends panel opener has its own
 * rule for choosing. Values are put in after that choice, so both halves of a pair need the same
 * placeholders in the same order. The pairs live as long as the program, which lets the password
 * form's check return a pointer to one of them.
 */
#pragma once
// The dashboard's texts. "{}" marks where a value goes (str.format).
#include "quorvan/texts.hpp"

namespace quorv::quorvan::dashboard::text {

// Friends panel opener; its texts are English only for the language "ENG".
inline constexpr Bilingual kFriendFeatureTitle{"Friend feature", "好友功能"};
// Message for a guest who asks for the friends panel. The half is picked at the press, before the
// delayed opening, so a language switched in between does not change it.
inline constexpr Bilingual kFriendFeatureSignIn{"Please sign in to use this feature. ", "请注册登录以享用此功能。"};

// The dashboard popup.
inline constexpr Bilingual kLoading{"Loading dashboard...", "正在加载用户面板..."};
inline constexpr Bilingual kNoNetworkTitle{"No Network Connection", "没有连接网络"};
inline constexpr Bilingual kNoNetworkMessage{"Unable to read user data.", "无法读取用户数据。"};
inline constexpr Bilingual kSignInHint{"Please log in first to access the dashboard.", "请先登录以访问用户面板。"};
inline constexpr Bilingual kPopupTitle{"Dashboard", "会员中心"};
// The value Ann turns the English half into "Hello, Ann!".
inline constexpr Bilingual kGreeting{"Hello, {}!", "你好, {}!"};
inline constexpr Bilingual kUploadAvatar{"Upload Avatar", "上传头像"};
inline constexpr Bilingual kLanguageLine{"Language: English", "当前语言: 简体中文"};
inline constexpr Bilingual kStatsTab{"Game Stats", "游戏数据"};
inline constexpr Bilingual kFriendsTab{"Friends", "好友管理"};
// One text with its own line breaks. Adjacent literals join without a separator, so each source
// line has to end in \n where a new bullet follows.
inline constexpr Bilingual kFriendsFeatures{
    "•Check top players \n•See who have similar skills \n•Manage friends \n•Refer game to friends \n"
    "•Play together with friends",
    "•查看顶级玩家 \n•查看水平相近的玩家\n•管理好友名单 \n•推荐给好友 \n•和好友一起玩"};
inline constexpr Bilingual kLeaderboard{"Leaderboard", "排行榜"};
inline constexpr Bilingual kAroundMe{"Around Me", "排名相近"};
inline constexpr Bilingual kFriendsPanel{"Friends Panel", "好友面板"};
inline constexpr Bilingual kChangePassword{"Change Password", "修改密码"};
inline constexpr Bilingual kSetPassword{"Set Password", "设置密码"};
inline constexpr Bilingual kFeedback{"Feedback", "反馈意见"};
inline constexpr Bilingual kClose{"Close", "关闭"};
inline constexpr Bilingual kDeleteOnIos{"Delete Account", "删除账号"};
// Shares its Chinese text with kDeleteOnIos; only the English halves differ.
inline constexpr Bilingual kDelete{"Delete", "删除账号"};

// Statistics lines.
inline constexpr Bilingual kLevelTwoLines{"Current Level: {} \nCurrent EXP: {}", "当前等级: {} \n当前经验值: {}"};
// Takes level and then EXP: 7 and 250 give "Current Level: 7, EXP: 250". kLevelTwoLines takes the
// same two values in the same order.
inline constexpr Bilingual kLevelOneLine{"Current Level: {}, EXP: {}", "当前等级: {}, 经验值: {}"};
inline constexpr Bilingual kTitleLine{"Current Title: {}", "当前称号: {}"};
inline constexpr Bilingual kWonLine{"Total Won Rounds: {}", "总胜局数: {}"};
inline constexpr Bilingual kLostLine{"Total Lost Rounds: {}", "总负局数: {}"};
inline constexpr Bilingual kBestLine{"Best Winning Score: {}", "最佳胜分: {}"};
inline constexpr Bilingual kWorstLine{"Worst Losing Score: {}", "最差负分: {}"};

// Avatar upload.
inline constexpr Bilingual kPickerTitle{"Select Image File", "选择图片文件"};

// Leaderboard opener.
inline constexpr Bilingual kLeaderboardLoading{"Loading leaderboard...", "正在加载排行榜..."};
// For an answer that carries an error. A leaderboard request that raised shows kActionFailed
// instead.
inline constexpr Bilingual kLoadFailed{"Failed to load data.", "无法加载数据。"};
// For an answer without an error whose results are missing or empty.
inline constexpr Bilingual kDataEmpty{"Data is empty.", "数据为空。"};

// Shared by the forms.
inline constexpr Bilingual kConfirm{"Confirm", "确定"};
// Second button of the feedback form; the password form uses kClose in that place.
inline constexpr Bilingual kCancel{"Cancel", "取消"};

// Account deletion.
inline constexpr Bilingual kDeleteQuestion{
    "Do you really want to delete your account? \nYou will lose all your data.\nPlease choose a reason below:",
    "你确定要删除账号吗？\n删除后将丢失所有数据。\n请选择一个原因:"};
inline constexpr Bilingual kDeleteTitle{"Delete account", "删除账号"};
inline constexpr Bilingual kDeleting{"Deleting account...", "正在删除账号..."};
inline constexpr Bilingual kDeleted{"Account deleted...", "账号已删除..."};
inline constexpr Bilingual kDeleteFailed{"Failed to delete the account. Please try again later.",
                                         "删除账号失败，请稍后再试。"};

// Feedback form.
inline constexpr Bilingual kFeedbackSubject{"Feedback from {}", "来自{}的反馈"};
// Prefilled in the message field. The line break at the end lets the player's own words start on a
// new line.
inline constexpr Bilingual kFeedbackGreeting{"Hello! I have some feedback regarding the Quorvan poker card game.\n",
                                             "您好！我对岚樽扑克牌游戏有一些反馈意见。\n"};
inline constexpr Bilingual kFeedbackTitle{"Send Feedback", "反馈意见"};
// Shown when either field is blank after stripping; the form stays open with what was typed.
inline constexpr Bilingual kFeedbackEmpty{"Subject and message cannot be empty.", "主题和内容不能为空。"};

// Password change and set.
inline constexpr Bilingual kLinkSent{
    "A link to set your password has been sent to your email. \nPlease set and log in with your new password.",
    "设置密码的链接已经发送到您的邮件。请设置并用新密码重新登录。"};
inline constexpr Bilingual kLinkFailed{"Failed to send email for setting password. \n Please try again later.",
                                       "暂时无法发送设置密码的邮件。请稍后再试。"};
inline constexpr Bilingual kCurrentPassword{"Current:", "当前密码"};
inline constexpr Bilingual kNewPassword{"New:", "新密码"};
inline constexpr Bilingual kConfirmPassword{"Confirm:", "确认密码"};
// Comes ahead of the checks on the entries, so a signed-out player sees this even with blank
// fields.
inline constexpr Bilingual kSignedOut{"You have been logged out. \nPlease log in again to use this feature.",
                                      "您已登出，重新登录后才能用此功能。"};
// An entry of spaces alone counts as missing.
inline constexpr Bilingual kAllRequired{"All fields are required.", "所有字段均不能为空。"};
inline constexpr Bilingual kMismatch{"New password and confirmation do not match.", "新密码和确认密码不匹配。"};
// Appears on the message line through the callback given to the sign-out, as the form is already
// dismissed.
inline constexpr Bilingual kPasswordChanged{"Password changed successfully. Please log in again.",
                                            "密码修改成功，请重新登录。"};
// Stands in on the form when the server's reply gives no readable reason.
inline constexpr Bilingual kChangeFailed{"Password change failed. Please try again later.", "密码修改失败，请稍后再试。"};

// A handler that raised.
inline constexpr Bilingual kActionFailed{"Something went wrong. Please try again.", "出了点问题，请重试。"};

}  // namespace quorv::quorvan::dashboard::text
