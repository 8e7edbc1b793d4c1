#pragma once

// The keys of the page's kept values that the host itself reads or carries. The page's whole list,
// with each value's version, is web/logic/keptKeys.ts.

#include <array>
#include <string_view>

namespace verimora {

inline constexpr std::string_view kStandardsWorkingKey = "standards.working";
inline constexpr std::string_view kStandardsSavedKey = "standards.saved";
// How a change of the saved standards is refused while the shared server cannot be reached: it is
// not kept to send later, and the page tells it apart from a store that failed (web/logic/host/commands.ts).
inline constexpr std::string_view kStandardsRefusedAway = "Sunucuya ulaşılamıyor; standartlar kaydedilmedi";
// Where this computer keeps its records: its own file, or a shared server (never with the password).
inline constexpr std::string_view kDataLocationKey = "storage.location";

// The stored values a backup carries: the product values, working and saved. Settings of the
// screen stay with the machine.
inline constexpr std::array<std::string_view, 2> kBackupValueKeys = {kStandardsWorkingKey, kStandardsSavedKey};

}  // namespace verimora
