// "GenLogX.cfg": LoadLogConfig on the input as a file, into the log dialog's controls. What it sets must
// survive the round trip through the file the station writes: saved and loaded again, the same.
#include <cstdint>

#include "fuzz_support.h"
#include "log/log_config_file.h"
#include "support/fake_platform.h"
#include "window/dialogs/log_config_dialog.h"

namespace {

using tamselgp::fuzz::Require;
namespace log = tamselgp::log;

/// The same as far as the file says: the customer's mode and file name are written for a customer log only.
bool Same(const log::LogConfig& a, const log::LogConfig& b) {
  if (a.enabled != b.enabled || a.creation != b.creation) return false;
  return a.creation != log::LogCreation::Customer ||
         (a.customerMode == b.customerMode && a.customerFileName == b.customerFileName);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tamselgp::fuzz::InputFile file(".cfg");
  static tamselgp::fuzz::InputFile again(".again.cfg");
  static tamselgp::testing::FakePrompter prompter;
  tamselgp::window::LogConfigDialog dialog(prompter);
  log::LoadLogConfig(file.Holding({data, size}), dialog);
  const std::string text = log::LogConfigText(dialog.Config());
  tamselgp::window::LogConfigDialog reread(prompter);
  log::LoadLogConfig(again.Holding({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}), reread);
  Require(Same(dialog.Config(), reread.Config()), "a loaded configuration reads back the same once written");
  prompter.messages.clear();
  return 0;
}
