/*
 * Pairs an English and a Chinese wording in each constant, grouped by the command or popup that
 * shows it. Callers pass a row to localized, or to find_or_report, which does that itself, so the
 * language is chosen when the text is shown or a widget is built. As namespace-scope constexpr
 * values the rows have internal linkage, and several source files can include them without
 * clashing.
 */
#pragma once
// Every text the settings area shows, one row each.
#include "quorvan/texts.hpp"

namespace quorv::quorvan::settings::texts {

// Saving a game.
constexpr Bilingual kSaveTitle{"Save Game", "保存游戏"};
constexpr Bilingual kNoGameState{"No game state to save.", "没有游戏状态需要保存。"};
constexpr Bilingual kRoundAlmostDone{"This round is almost done, no need to save game.",
                                     "这一局马上结束了，没有必要保存游戏状态。"};
constexpr Bilingual kNoNetwork{"No network connection, unable to save game state.", "没有网络连接，无法保存游戏状态。"};
constexpr Bilingual kSaveFailed{"Unable to save game state, please try again later.", "无法保存游戏状态，请稍后再试。"};

// The language switch.
constexpr Bilingual kLanguageNotSwitched{"Unable to switch the language, please try again later.",
                                         "无法切换语言，请稍后再试。"};

// The trick history popup.
constexpr Bilingual kHistoryEmpty{"No tricks in history yet.", "没有记录可以显示。"};
constexpr Bilingual kHistoryLocked{"Please activate your account then logging in.", "请先激活账号再登录。"};
constexpr Bilingual kShowRecent{"You chose to show recent", "你选择显示最近"};
constexpr Bilingual kTricksSuffix{" tricks.", " 条出牌记录。"};

// Buttons of the trick history and avatar popups.
constexpr Bilingual kConfirm{"Confirm", "确定"};
constexpr Bilingual kCancel{"Cancel", "取消"};

// The settings popup.
constexpr Bilingual kSettingsTitle{"Game Settings", "游戏设置"};
constexpr Bilingual kNickname{"Nickname", "玩家昵称"};
constexpr Bilingual kColorTheme{"Color Theme", "颜色主题"};
constexpr Bilingual kGameMusic{"Game Music", "背景音乐"};
constexpr Bilingual kSoundEffects{"Sound Effects", "游戏音效"};
constexpr Bilingual kAvatar{"Avatar", "选择头像"};
// Must differ from every entry of kSeatNames, or picking the equal one first would not change the
// picker's text.
constexpr Bilingual kSeatPicker{"Player ", "玩家"};
// The picker lists the seats in this order, the player's own first.
constexpr Bilingual kSeatNames[4]{
    {"Yourself", "你自己"}, {"Player 1", "玩家 1"}, {"Player 2", "玩家 2"}, {"Player 3", "玩家 3"}};
constexpr Bilingual kMusic{"Music", "选择音乐"};
constexpr Bilingual kDefaultSettings{"Default Settings", "默认设置"};
constexpr Bilingual kApplySettings{"Apply Settings", "保存设置"};
constexpr Bilingual kPrivacySettings{"Privacy Settings", "隐私设置"};
constexpr Bilingual kClose{"Close", "关闭"};
// Apply carries on after this message, so the choices are in force for the running game though not
// saved.
constexpr Bilingual kSettingsNotSaved{"Unable to save the settings, please try again later.",
                                      "无法保存设置，请稍后再试。"};
// The 100 is written out in both wordings, so a changed limit means editing both.
constexpr Bilingual kNicknameTooLong{"The nickname is too long: 100 characters at most.",
                                     "昵称太长了：最多100个字符。"};
// Holds because take_picked_music returns before it changes anything.
constexpr Bilingual kPickedMusicGone{"The chosen music file is gone; the music stays as it was.",
                                     "所选的音乐文件已不存在，背景音乐保持不变。"};

// The avatar popup and the music chooser.
constexpr Bilingual kSelectAvatar{"Select Avatar", "选择头像"};
constexpr Bilingual kAvatarsMissing{"The avatars cannot be found.", "找不到头像。"};
constexpr Bilingual kMusicFolderMissing{"The music folder cannot be found.", "找不到音乐文件夹。"};

}  // namespace quorv::quorvan::settings::texts
