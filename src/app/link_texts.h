#pragma once

// Texts of the programmer search and discovery that the station writes.

#include <string_view>

namespace tamselgp::app {

inline constexpr std::string_view kSearchingText = "Searching Devices............";
inline constexpr std::string_view kNotFoundPanelText = "未找到设备！";
/// A search with nothing to search: the port list shows "无可用的串口" then, which is easily missed.
inline constexpr std::string_view kEmptyPortListText = "No port to search for programmers on: the port list is empty!";

}  // namespace tamselgp::app
