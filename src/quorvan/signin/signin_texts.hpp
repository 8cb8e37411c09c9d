#pragma once
// The texts of Google and Apple sign-in: the loopback pages, the flows' own errors and the
// outcomes on the message line. Codes ("state_mismatch", ...) are shown as they stand, but for
// the one of a sign-in already running.
#include "quorvan/texts.hpp"

namespace quorv::quorvan::signin {

// Pages of the loopback callback server.
inline constexpr Bilingual kPageCanceled{"Login canceled or failed. You can close this window.",
                                         "登录取消或失败。您可以关闭此窗口。"};
inline constexpr Bilingual kPageStateMismatch{"State mismatch. Please close this window and try again.",
                                              "状态不匹配。请关闭此窗口并重试。"};
inline constexpr Bilingual kPageMissingCode{"Missing authorization code. Please try again.", "缺少授权代码。请重试。"};
inline constexpr Bilingual kPageMissingToken{"Missing login token. Please try again.", "缺少登录令牌。请重试。"};
inline constexpr Bilingual kPageComplete{"Login complete. You can close this window now.",
                                         "登录完成。您可以关闭此窗口。"};
inline constexpr const char* kPageInvalidMode = "Invalid OAuth handler mode.";

// A desktop flow that ended without a callback.
inline constexpr Bilingual kNoGoogleCode{"No code received, sign in canceled or failed.",
                                         "缺少授权代码，登录取消或失败了。"};
inline constexpr Bilingual kNoAppleResult{"No result received, sign in canceled or failed.",
                                          "没有收到反馈结果，登录取消或失败了。"};

// A desktop sign-in asked for while another waits for its browser: the flows answer the code,
// the message line says it in words.
inline constexpr const char* kFlowAlreadyActiveCode = "login_flow_already_active";
inline constexpr Bilingual kFlowAlreadyActive{"Another sign-in is still waiting in the browser. Finish it first.",
                                             "另一个登录仍在浏览器中等待。请先完成它。"};

// Outcomes of the server exchanges.
inline constexpr Bilingual kLoginSuccessful{"Login successful.", "登录成功。"};
inline constexpr Bilingual kLoginFailed{"Login failed.", "登录失败。"};
inline constexpr const char* kAppleLoginFailed = "Apple login failed.";

// iOS.
inline constexpr Bilingual kAppleCanceled{"Apple sign in is canceled or failed. You can continue the game or try again.",
                                          "Apple 登录取消了或失败了。您可以继续游戏或再试一次。"};
inline constexpr Bilingual kSignInCanceled{"Sign in is canceled or failed. You can continue the game or try again.",
                                           "登录取消了或失败了。您可以继续游戏或再试一次。"};
inline constexpr const char* kAppleBridgeMissing = "This module for Sign in with Apple is only available on iOS.";

}  // namespace quorv::quorvan::signin
