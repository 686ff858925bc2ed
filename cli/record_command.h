#pragma once

#include <ostream>
#include <span>
#include <string_view>

namespace tamselgp::cli {

/// `tamselgp-cli record summary FILE`: the lines of a production record counted per unit and outcome, as
/// CSV. Returns the exit code: 0 every line was good, 3 some lines were bad (each of the first ten named on
/// standard error, then their number; the counts of the good lines are still printed), 1 the file cannot
/// be read, 2 bad arguments.
int RunRecordCommand(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace tamselgp::cli
