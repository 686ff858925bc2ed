#pragma once

// Texts of the programmer search and discovery that the station writes.

#include <string_view>

namespace tamselgp::app {

inline constexpr std::string_view kSearchingText = "Searching Devices............";
inline constexpr std::string_view kNotFoundPanelText = "未找到设备！";
inline constexpr std::string_view kNotFoundLineText = "未找到设备!";

}  // namespace tamselgp::app
