/*
 * Holds the wording of the account dialogs as compile-time constants, grouped by the dialog or
 * step that shows them. Each constant pairs the English text with the Chinese one, in that order,
 * so a new entry has to keep it. The form handlers pass a constant to localized() at the moment of
 * showing it and put the result in the dialog's message label. Texts that come from the server do
 * not pass through here.
 */
#pragma once
// The texts of the account dialogs and of the sign-in and sign-out outcomes.
#include "quorvan/texts.hpp"

namespace quorv::quorvan::accounts::text {

// Sign-in and sign-out outcomes.
inline constexpr Bilingual kSignedIn{"Successfully logged in.", "登录成功"};
inline constexpr Bilingual kSignInIncomplete{"Sign-in could not be completed, please try again.", "登录未完成，请重试。"};
inline constexpr Bilingual kSignedOut{"Logged out.", "已登出游戏。"};

// Verification code dialog.
inline constexpr Bilingual kVerifyTitleActivate{"Verify code", "验证码 激活"};
// The code dialog serves two cases: registration opens it with true as the last argument of
// open_code_dialog, the mailed sign-in code with false. Title, prompt and button each have an
// Activate and a SignIn wording.
inline constexpr Bilingual kVerifyTitleSignIn{"Verify code", "验证码 登录"};
inline constexpr Bilingual kVerifyPromptActivate{"Type/paste verification code to activate account and sign in.",
                                                 "请输入/粘贴 验证码 激活账号并登录。"};
inline constexpr Bilingual kVerifyPromptSignIn{"Type/paste verification code to sign in.", "请输入/粘贴 验证码 登录。"};
inline constexpr Bilingual kVerifyButtonActivate{"Verify", "验证"};
inline constexpr Bilingual kVerifyButtonSignIn{"Sign In", "登录"};
inline constexpr Bilingual kResendCode{"Resend Code", "重发验证码"};
inline constexpr Bilingual kCancel{"Cancel", "取消"};
inline constexpr Bilingual kCodeIncomplete{"Code is not complete.", "验证码不全"};

// Log-out confirmation.
inline constexpr Bilingual kLogoutTitle{"Log out", "登出游戏"};
// The line break is part of the text in both languages and sets the question apart from its
// consequence.
inline constexpr Bilingual kLogoutMessage{"You are logged in. Do you want to log out? \nYou will lose access to data on the server.",
                                          "你已经登录，你现在要登出游戏吗？\n登出后将无法访问服务器数据。"};
inline constexpr Bilingual kYes{"Yes", "是"};
inline constexpr Bilingual kNo{"No", "否"};

// Sign-in dialog.
inline constexpr Bilingual kLoginTitle{"Login/Register to save game data", "登录/注册 保存游戏数据"};
// Same words as kVerifyButtonSignIn, but a separate constant, so either dialog can be reworded
// alone.
inline constexpr Bilingual kSignIn{"Sign In", "登录"};
inline constexpr Bilingual kLoginOpening{"If not a member yet, please register first \n or sign in with other methods.",
                                         "如果还不是会员，\n请先注册或用其他方式登录。"};
inline constexpr Bilingual kCodeLogin{"Login with code", "验证码登录"};
inline constexpr Bilingual kRegister{"Register", "注册"};
inline constexpr Bilingual kForgotPassword{"Forgot password", "忘记密码"};
inline constexpr Bilingual kGoogleButton{"Sign in with Google", "通过谷歌登录"};
inline constexpr Bilingual kAppleButton{"Sign in with Apple", "通过Apple登录"};
inline constexpr Bilingual kHowToPlay{"How to play", "游戏规则"};
inline constexpr Bilingual kGameTerms{"Game Terms", "游戏条款"};
inline constexpr Bilingual kDeleteAccount{"Delete Account", "删除账号"};
inline constexpr Bilingual kClose{"Close", "关闭"};
// Both slots hold the same English words, so the hint reads alike in either language.
inline constexpr Bilingual kEmailHint{"email address", "email address"};

// E-mail sign-in, registration and the mailed code.
inline constexpr Bilingual kInvalidEmail{"Please enter a valid email address", "请输入有效的电子邮件地址"};
// The 6 is only wording. The test itself is long_enough_password, called by checked_fields, and
// the two have to agree.
inline constexpr Bilingual kShortPassword{"Password should be at least 6 characters", "密码至少需要6个字符"};
// Shown before the request is sent; it stays in the label until an answer or another text replaces
// it.
inline constexpr Bilingual kLoggingIn{"Logging in, please wait...", "登录中，请稍候..."};
inline constexpr Bilingual kRegistering{"Registering, please wait...", "注册中，请稍候..."};
// Shown before the worker asks the server, so it announces the mail and does not confirm it.
inline constexpr Bilingual kSendingCode{"Sending verification code to your email.", "正在发送验证码到您的电子邮件。"};

// Password reset.
inline constexpr Bilingual kResetInvalidEmail{"Please enter a valid email", "请输入有效的电子邮件"};
// The wording holds whether or not the address has an account, so it does not give that away.
inline constexpr Bilingual kResetSent{"If registered, \ncheck the email to reset your password.",
                                      "如果已注册，\n请查收重置密码的邮件。"};
inline constexpr Bilingual kNoConnection{"Connection not available. ", "无法连接到服务器。"};

// Google and Apple starters.
inline constexpr Bilingual kGoogleStarting{"Signing in with Google, please wait...", "正在使用谷歌登录，请稍候..."};
inline constexpr Bilingual kGoogleNoClientId{"Failed to get Google login info", "无法获取Google登录信息"};
inline constexpr Bilingual kAppleStarting{"Signing in with Apple, please wait...", "正在使用Apple登录，请稍候..."};
inline constexpr Bilingual kAppleNoClientId{"Failed to get Apple login info, please try again later.",
                                            "无法获取Apple登录信息，请稍后再试。"};
inline constexpr Bilingual kAppleObtaining{"Obtaining client id for Apple sign in...", "正在获取Apple登录信息..."};

// Web pages of the sign-in dialog.
inline constexpr Bilingual kOpenHow{"Open webpage How to play", "打开网页 游戏规则"};
inline constexpr Bilingual kOpenTerms{"Open webpage Game Terms", "打开网页 游戏条款"};
inline constexpr Bilingual kOpenAccount{"Open webpage Account Management", "打开网页 账号管理"};

}  // namespace quorv::quorvan::accounts::text
