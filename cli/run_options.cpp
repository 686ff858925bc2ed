#include "run_options.h"

#include <charconv>

#include "link/programmer_channel.h"

namespace tamselgp::cli {
namespace {

constexpr std::string_view kUsage =
    "usage: tamselgp-cli run PROJECT.PQX [--ports P1,P2,...] (--download | --auto) [--report FILE.json] "
    "[--find-timeout SECONDS]\n";

bool Usage(std::ostream& err, const std::string& problem) {
  err << "tamselgp-cli run: " << problem << '\n' << kUsage;
  return false;
}

bool SplitPorts(std::string_view list, std::vector<std::string>& ports) {
  ports.clear();
  for (std::size_t from = 0;;) {
    const std::size_t comma = list.find(',', from);
    const std::string_view name = list.substr(from, comma == std::string_view::npos ? list.npos : comma - from);
    if (name.empty()) return false;
    ports.emplace_back(name);
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  return ports.size() <= static_cast<std::size_t>(link::kChannelCount);
}

bool WholeNumber(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

/// Takes the option at args[i] (and its value); false after the usage message.
bool TakeOption(std::span<const std::string_view> args, std::size_t& i, RunOptions& options, int& modes,
                std::ostream& err) {
  const std::string_view option = args[i];
  if (option == "--download" || option == "--auto") {
    options.mode = option == "--auto" ? RunMode::Auto : RunMode::Download;
    ++modes;
    return true;
  }
  if (option != "--ports" && option != "--report" && option != "--find-timeout") {
    return Usage(err, "unknown option '" + std::string(option) + "'");
  }
  if (i + 1 >= args.size()) return Usage(err, std::string(option) + " needs a value");
  const std::string_view value = args[++i];
  if (option == "--ports" && !SplitPorts(value, options.ports)) {
    return Usage(err, "--ports takes one to ten port names separated by commas");
  }
  if (option == "--report") options.reportPath = value;
  if (option == "--find-timeout" &&
      (!WholeNumber(value, options.findTimeoutSeconds) || options.findTimeoutSeconds < 1 ||
       options.findTimeoutSeconds > kMaxFindTimeoutSeconds)) {
    return Usage(err, "--find-timeout takes whole seconds from 1 to 3600");
  }
  return true;
}

}  // namespace

std::optional<RunOptions> ParseRunOptions(std::span<const std::string_view> args, std::ostream& err) {
  RunOptions options;
  int modes = 0;
  int projects = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i].starts_with("--")) {
      if (!TakeOption(args, i, options, modes, err)) return std::nullopt;
    } else {
      options.project = args[i];
      ++projects;
    }
  }
  if (projects != 1 || options.project.empty()) return Usage(err, "give one project file"), std::nullopt;
  if (modes != 1) return Usage(err, "give one of --download and --auto"), std::nullopt;
  return options;
}

std::string_view RunModeName(RunMode mode) {
  return mode == RunMode::Auto ? "auto" : "download";
}

}  // namespace tamselgp::cli
