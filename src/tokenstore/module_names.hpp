#pragma once
// Names this module shares with the rest of the system.

namespace quorv::tokenstore {

inline constexpr const char* kModuleName = "QuorvCode.services.tokenstore";
inline constexpr const char* kSaveDataModule = "QuorvCode.savedata";

}  // namespace quorv::tokenstore
