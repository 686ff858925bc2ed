#pragma once

#include <ostream>
#include <span>
#include <string_view>

namespace tamselgp::cli {

/// tamselgp-cli checksum --chip PART [--offset N] [--no-crc] FILE [--more FILE]... [--data FILE] [--ext FILE]
int RunChecksumCommand(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

/// tamselgp-cli convert --chip PART [--area main|data|ext] [--offset N] IN... -o OUT
int RunConvertCommand(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

/// tamselgp-cli project make --chip PART [--offset N] [--no-crc] FILE [--more FILE]... [--data FILE]
/// [--ext FILE] -o OUT.PQX: the files loaded as the window loads them, saved as a project.
int RunProjectMakeCommand(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace tamselgp::cli
