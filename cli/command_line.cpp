// tamselgp-cli's commands as CLI11 subcommands. CLI11 reads the command line: which command, which of its
// options with which values, --help and --version. Each command then checks what it was given with its own
// rules and words (the usage errors and texts scripts rely on, README's exit code table), so CLI11 hands it
// the arguments it read, in command-line order, with everything it did not recognise at the end.
#include "command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chips_command.h"
#include "exit_codes.h"
#include "firmware_tool.h"
#include "image_commands.h"
#include "project_command.h"
#include "record_command.h"
#include "run_command.h"
#include "tamselgp_version.h"

namespace tamselgp::cli {
namespace {

using CommandRunner = int (*)(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

/// One option: a value option ("--chip" with "PART") or a flag (no value name).
struct OptionSpec {
  const char* name;
  const char* valueName;  // nullptr: a flag
  const char* help;
};

/// One command or subcommand as its --help shows it. `path` is the words that select it; the runner is the
/// command word's (chips, checksum, convert, project, firmware, record, run) and gets the words after the
/// command word, then the arguments.
struct CommandSpec {
  std::vector<const char*> path;
  const char* synopsis;  // after "tamselgp-cli PATH"
  const char* summary;   // one line, in the parent's list
  const char* details;   // the paragraphs --help prints after the usage line
  std::vector<OptionSpec> options;
  const char* positional;  // nullptr: none
  const char* positionalHelp;
  CommandRunner run;
};

constexpr const char* kExitCodes =
    "Exit status: 0 done; 1 failure (unknown part number, unreadable input, a project that is not sound, a file "
    "or standard output that cannot be written); 2 usage error (nothing was read or written); 3 done, but "
    "record lines were bad or (run) some unit did not pass; 129, 130, 143: run ended by SIGHUP, SIGINT, "
    "SIGTERM (on Windows: the console closed, Ctrl+C, Ctrl+Break or logoff/shutdown).";

constexpr const char* kLoadOptionsHelp =
    "FILE is loaded as the window's first load, each --more FILE as its load more, in the order given; "
    "--data and --ext files are loaded into the data and ext areas after them. A binary file (.bin) lands at "
    "--offset, read as the offset dialog reads its edit (decimal, or hexadecimal with 0x).";

const std::vector<CommandSpec>& Commands() {
  static const std::vector<CommandSpec> commands = {
      {{"chips"},
       "[--part NAME]",
       "print the chip table as CSV (sizes and address windows per part)",
       "Prints the chip table as CSV, one line per part with its flash sizes and address windows; with "
       "--part, the lines of that part only (exit 1 when it is not in the table).",
       {{"--part", "NAME", "only the lines of this part number"}},
       nullptr,
       nullptr,
       RunChipsCommand},
      {{"checksum"},
       "--chip PART [--offset N] [--no-crc] FILE [--more FILE]... [--data FILE] [--ext FILE]",
       "load object files as the window does and print the file and checksum lines",
       "Loads Intel HEX, S-record or binary files into the chip's images as the window does and prints the "
       "lines its information pane shows for them: each file's first and last address and sum, and the sums "
       "of every area. Bad record lines are reported on standard error as \"Line %d Data Error : %d.\" "
       "(exit 3).",
       {{"--chip", "PART", "the part number, as in the chip table (required)"},
        {"--offset", "N", "where a binary main file lands (default: the start of the main area)"},
        {"--no-crc", nullptr, "verify sums as 32-bit sums instead of CRC-32"},
        {"--more", "FILE", "a further main file, loaded as load more (repeatable)"},
        {"--data", "FILE", "a data flash file (repeatable)"},
        {"--ext", "FILE", "an ext flash file (repeatable)"}},
       "FILE",
       "main object files (.hex, .mot, .bin); '-' is a file named '-'",
       RunChecksumCommand},
      {{"convert"},
       "--chip PART [--area main|data|ext] [--offset N] IN... -o OUT.bin|.hex|.mot",
       "load object files and save one area as binary, Intel HEX or S-records",
       "Loads the files into one area of the chip's images as the window does and saves that area as binary, "
       "Intel HEX or S-records, chosen by the extension of OUT. The file is written to a temporary file "
       "beside it and renamed into place.",
       {{"--chip", "PART", "the part number, as in the chip table (required)"},
        {"--area", "AREA", "main (default), data or ext"},
        {"--offset", "N", "where a binary main file lands (decimal, or hexadecimal with 0x)"},
        {"-o", "OUT", "the file to write: .bin, .hex or .mot (required)"}},
       "IN",
       "object files (.hex, .mot, .bin), loaded in order",
       RunConvertCommand},
      {{"project"},
       "info FILE.PQX | make ...",
       "print what a project file holds, or make one",
       "A project file (.PQX): 'info' prints what it holds, 'make' loads object files and saves them as one.",
       {},
       nullptr,
       nullptr,
       RunProjectCommand},
      {{"project", "info"},
       "FILE.PQX",
       "print what the project holds (chip, areas, settings, checksums); 1 unless sound",
       "Reads the project file as the station's open does and prints what it holds: the reader's result, the "
       "chip, object file name, model, area sizes, start index and windows, the settings of its configuration "
       "block and the stored checksums. A project that is not sound gives the reader's message, result code "
       "and reason on standard error and exit 1.",
       {},
       "FILE.PQX",
       "the project file",
       RunProjectCommand},
      {{"project", "make"},
       "--chip PART [--offset N] [--no-crc] FILE [--more FILE]... [--data FILE] [--ext FILE] -o OUT.PQX",
       "load the files as the window does and save them as a project",
       "Loads the files as the window does and saves them, with the settings' defaults, as a project the "
       "station opens, scrambled with new random bytes each time. Data flash bytes a project cannot store "
       "are named in a warning on standard error; the project is still saved.",
       {{"--chip", "PART", "the part number, as in the chip table (required)"},
        {"--offset", "N", "where a binary main file lands (decimal, or hexadecimal with 0x)"},
        {"--no-crc", nullptr, "verify sums as 32-bit sums instead of CRC-32"},
        {"--more", "FILE", "a further main file, loaded as load more (repeatable)"},
        {"--data", "FILE", "a data flash file (repeatable)"},
        {"--ext", "FILE", "an ext flash file (repeatable)"},
        {"-o", "OUT.PQX", "the project file to write (required)"}},
       "FILE",
       "main object files (.hex, .mot, .bin)",
       RunProjectCommand},
      {{"firmware"},
       "pack IMAGE -o FILE | info FILE",
       "write a programmer firmware file, or check one",
       "Programmer firmware files (Kelvane.FWR): 'pack' writes one from a firmware image, 'info' checks one as "
       "the station's start-up does.",
       {},
       nullptr,
       nullptr,
       RunFirmwareCommand},
      {{"firmware", "pack"},
       "IMAGE -o FILE",
       "write a programmer firmware file (Kelvane.FWR) from a firmware image",
       "Writes a programmer firmware file from a firmware image of 1 to 61,328 bytes, with new random filler "
       "each time, and prints its size and block count.",
       {{"-o", "FILE", "the firmware file to write (required)"}},
       "IMAGE",
       "the firmware image",
       RunFirmwareCommand},
      {{"firmware", "info"},
       "FILE",
       "check a firmware file as the station's start-up does; 0 only when accepted",
       "Prints the firmware file's size, tag, end, payload length, blocks, stored and computed sums and the "
       "verdict of the station's start-up; exit 1 unless it would accept the file.",
       {},
       "FILE",
       "the firmware file",
       RunFirmwareCommand},
      {{"record"},
       "summary FILE",
       "count a production record's lines",
       "The production record (RuzodiLogS/production-record.jsonl): 'summary' counts its lines.",
       {},
       nullptr,
       nullptr,
       RunRecordCommand},
      {{"record", "summary"},
       "FILE",
       "count the lines of a production record per unit and outcome, as CSV",
       "Counts the lines of a production record per unit and outcome and prints them as CSV with a total "
       "line. Bad lines are not counted; the first ten are named on standard error (exit 3).",
       {},
       "FILE",
       "the production record",
       RunRecordCommand},
      {{"run"},
       "PROJECT.PQX [--ports P1,P2,...] (--download | --auto) [--report FILE.json] [--find-timeout SECONDS]",
       "download the project to the units, or program their chips (Auto), unattended",
       "Runs a project on the programmer units without a window: the download, or Auto, on every unit found. "
       "The information pane goes to standard output, one result line per unit at the end. Exit 3 when some "
       "configured unit did not pass; 129, 130 or 143 when SIGHUP, SIGINT or SIGTERM ended the run (on "
       "Windows: the console closed; Ctrl+C; Ctrl+Break, logoff or shutdown) (the report is still written).",
       {{"--ports", "P1,P2,...",
         "the units' ports in channel order, one to ten (default: \"ConfigKvd.ini\" "
         "beside the program)"},
        {"--download", nullptr, "download the project to the units"},
        {"--auto", nullptr, "program the units' chips (Auto)"},
        {"--report", "FILE.json", "write a JSON report per unit"},
        {"--find-timeout", "SECONDS", "how long to look for the units, 1 to 3600 (default 10)"}},
       "PROJECT.PQX",
       "the project file",
       RunRunCommand},
  };
  return commands;
}

std::string CommandPath(const std::vector<const char*>& path) {
  std::string joined;
  for (const char* word : path) joined += (joined.empty() ? "" : " ") + std::string(word);
  return joined;
}

/// The usage line of --help is the command's own synopsis, as its usage errors print it.
class SynopsisFormatter : public CLI::Formatter {
 public:
  void Add(const CLI::App* app, std::string usage) { usages_[app] = std::move(usage); }

  std::string make_usage(const CLI::App* app, std::string name) const override {
    const auto found = usages_.find(app);
    if (found == usages_.end()) return CLI::Formatter::make_usage(app, std::move(name));
    return "Usage: " + found->second + "\n";
  }

 private:
  std::map<const CLI::App*, std::string> usages_;
};

constexpr const char* kRootDescription =
    "tamselgp-cli: headless tools on the TamselGP station core, for engineers and line scripts.";

constexpr const char* kRootSynopsis = "tamselgp-cli <command> [arguments]";

/// Every command that runs, with its synopsis and summary: the root's usage and --help list them.
std::string CommandSummary() {
  std::string text = "commands:\n";
  const std::vector<CommandSpec>& commands = Commands();
  for (const CommandSpec& entry : commands) {
    const bool group = std::any_of(commands.begin(), commands.end(), [&entry](const CommandSpec& other) {
      return other.path.size() > entry.path.size() && std::string_view(other.path[0]) == entry.path[0];
    });
    if (group) continue;
    text += "  " + CommandPath(entry.path) + " " + entry.synopsis + "\n      " + entry.summary + "\n";
  }
  return text;
}

struct BuiltCommand {
  const CommandSpec* entry;
  CLI::App* app;
};

/// Declares every command on `root`; the list holds each with its CLI11 subcommand.
std::vector<BuiltCommand> DeclareCommands(CLI::App& root, SynopsisFormatter& formatter) {
  std::vector<BuiltCommand> built;
  std::map<std::string, CLI::App*> apps;
  for (const CommandSpec& entry : Commands()) {
    CLI::App* parent = entry.path.size() == 1 ? &root : apps.at(entry.path[0]);
    CLI::App* command = parent->add_subcommand(entry.path.back(), entry.summary);
    command->allow_extras();  // the command names what it does not take, in its own words
    // One command a line: a later command word is a file name or an argument of the first.
    command->require_subcommand(0, 1);
    command->footer(std::string(entry.details) + "\n\n" + kExitCodes);
    formatter.Add(command, "tamselgp-cli " + CommandPath(entry.path) + " " + entry.synopsis);
    for (const OptionSpec& option : entry.options) {
      if (option.valueName) {
        // One value for each time the option is given, whatever it begins with; every occurrence is kept.
        command->add_option(option.name, option.help)
            ->type_name(option.valueName)
            ->expected(1)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
      } else {
        command->add_flag(option.name, option.help)->disable_flag_override();
      }
    }
    if (entry.positional) {
      command->add_option(entry.positional, entry.positionalHelp)->expected(0, -1)->allow_extra_args();
    }
    if (entry.path.size() == 1) apps[entry.path[0]] = command;
    built.push_back({&entry, command});
  }
  return built;
}

/// What CLI11 read for `command`, in command-line order: a value option as its name and value ("--chip=X"
/// as "--chip", "X"), a flag as its name, a positional as itself; then what it did not recognise.
std::vector<std::string> ArgumentsOf(const CLI::App& command) {
  std::vector<std::string> args;
  std::map<const CLI::Option*, std::size_t> taken;
  for (const CLI::Option* option : command.parse_order()) {
    const std::size_t index = taken[option]++;
    const bool flag = option->get_expected_max() == 0;
    if (!option->get_positional()) args.push_back(option->get_name());
    if (!flag && index < option->results().size()) args.push_back(option->results()[index]);
  }
  for (const std::string& extra : command.remaining()) args.push_back(extra);
  return args;
}

/// The usage error for what CLI11 itself refused (an option's value missing at the end of the line).
int UsageError(const CLI::ParseError& error, const std::string& command, const std::string& synopsis,
               std::string_view lastArgument, std::ostream& err) {
  std::string problem = error.what();
  if (error.get_name() == "ArgumentMismatch" && lastArgument.starts_with("-")) {
    problem = std::string(lastArgument.substr(0, lastArgument.find('='))) + " needs a value";
  }
  err << command << ": " << problem << "\nusage: " << synopsis << '\n';
  return kExitUsage;
}

void PrintRootUsage(std::ostream& err) {
  err << "usage: " << kRootSynopsis << "\n"
      << CommandSummary() << "  tamselgp-cli --help | --version | <command> --help\n"
      << "exit codes: 0 done, 1 failure, 2 usage error, 3 bad lines or (run) units that did not pass,\n"
         "  129/130/143 run ended by SIGHUP/SIGINT/SIGTERM (Windows: console closed/Ctrl+C/Ctrl+Break)\n";
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App root(kRootDescription, "tamselgp-cli");
  auto formatter = std::make_shared<SynopsisFormatter>();
  formatter->Add(&root, kRootSynopsis);
  root.formatter(formatter);
  root.footer(CommandSummary() + "\n" + kExitCodes);
  root.set_version_flag("--version", std::string("tamselgp-cli ") + kVersion, "print the version and exit");
  root.allow_extras();
  root.require_subcommand(0, 1);
  const std::vector<BuiltCommand> commands = DeclareCommands(root, *formatter);

  // The deepest command chosen so far, also when CLI11 stops inside it.
  auto chosen = [&commands]() -> const BuiltCommand* {
    const BuiltCommand* deepest = nullptr;
    for (const BuiltCommand& command : commands) {
      if (command.app->parsed() && (!deepest || command.entry->path.size() > deepest->entry->path.size())) {
        deepest = &command;
      }
    }
    return deepest;
  };
  try {
    root.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << root.help();
    return kExitOk;
  } catch (const CLI::CallForAllHelp&) {
    out << root.help("", CLI::AppFormatMode::All);
    return kExitOk;
  } catch (const CLI::CallForVersion& version) {
    out << version.what() << '\n';
    return kExitOk;
  } catch (const CLI::ParseError& error) {
    const BuiltCommand* command = chosen();
    const std::string_view last = argc > 1 ? argv[argc - 1] : "";
    if (!command) return UsageError(error, "tamselgp-cli", kRootSynopsis, last, err);
    const std::string path = "tamselgp-cli " + CommandPath(command->entry->path);
    return UsageError(error, path, path + " " + command->entry->synopsis, last, err);
  }

  const BuiltCommand* command = chosen();
  if (!command) {
    if (!root.remaining().empty()) err << "tamselgp-cli: unknown command '" << root.remaining().front() << "'\n";
    PrintRootUsage(err);
    return kExitUsage;
  }
  // The command runner takes the words after the command word (project info: "info"), then the arguments.
  std::vector<std::string> args(command->entry->path.begin() + 1, command->entry->path.end());
  for (const std::string& arg : ArgumentsOf(*command->app)) args.push_back(arg);
  // CLI11 takes a "--" that is no option's value as the end of the options and hands what follows to the
  // parents; no command takes "--", so it goes back in front of them and the command refuses it.
  const auto separators = [](auto begin, auto end) { return std::count(begin, end, std::string_view("--")); };
  const std::vector<std::string_view> given(argv + std::min(argc, 1), argv + argc);
  for (auto missing = separators(given.begin(), given.end()) - separators(args.begin(), args.end()); missing > 0;
       --missing) {
    args.emplace_back("--");
  }
  for (const BuiltCommand& parent : commands) {
    if (parent.app != command->app && parent.app->parsed()) {
      for (const std::string& extra : parent.app->remaining()) args.push_back(extra);
    }
  }
  for (const std::string& extra : root.remaining()) args.push_back(extra);
  const std::vector<std::string_view> views(args.begin(), args.end());
  return command->entry->run(views, out, err);
}

}  // namespace tamselgp::cli
