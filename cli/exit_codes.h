#pragma once

// tamselgp-cli's exit codes, the same for every command; scripts rely on them (README, "tamselgp-cli
// exit codes").
namespace tamselgp::cli {

/// Done; also --help and --version.
inline constexpr int kExitOk = 0;
/// An unknown part number, an input file that cannot be read, a project file that is not sound, an output
/// file or standard output that cannot be written (a run's report or a production record line); an image a
/// firmware file cannot carry, a firmware file start-up would not accept.
inline constexpr int kExitFailure = 1;
/// No or an unknown command, a bad option or option value; nothing was read or written.
inline constexpr int kExitUsage = 2;
/// Done, but some record lines were bad (reported on standard error; results still printed or written).
inline constexpr int kExitLineErrors = 3;

}  // namespace tamselgp::cli
