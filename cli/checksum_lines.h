#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "image/area_sums.h"
#include "image/image_areas.h"
#include "image/object_load.h"

namespace tamselgp::cli {

// The lines `checksum` prints, each as the window's information pane shows it for the same load (the
// pane's time-stamped lines are left out).

/// A main object file: its first and last address and its file sum, then an empty line.
void AppendFileLines(std::vector<std::string>& lines, const image::ObjectLoadReport& report);
/// The main area's bounds and sums, after an empty line.
void AppendMainSumLines(std::vector<std::string>& lines, const image::FlashArea& main, const image::AreaSums& sums);
/// A data ("Data Flash") or ext ("Ext. Flash") area's sums, after an empty line.
void AppendAreaSumLines(std::vector<std::string>& lines, std::string_view name, const image::AreaSums& sums);

}  // namespace tamselgp::cli
