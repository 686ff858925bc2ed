#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "image/project_file.h"

namespace tamselgp::cli {

/// `tamselgp-cli project info FILE.PQX`: what opening the project would restore, one "name: value" line
/// each. Returns the exit code: 0 a sound project, 1 a file that cannot be read or is not a sound project
/// (the reader's message and reason on standard error), 2 bad arguments.
int RunProjectCommand(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

/// Reads the project as opening it does. Nothing, after "tamselgp-cli COMMAND: cannot open 'FILE': REASON"
/// or "tamselgp-cli COMMAND: 'FILE': MESSAGE (result N: REASON)" on `err`, unless it is sound.
std::optional<image::ProjectRead> ReadSoundProject(const std::string& path, std::string_view command,
                                                   std::ostream& err);

}  // namespace tamselgp::cli
