// tamselgp-cli run in a build without Qt: the run needs the Qt serial port adapter.
#include "exit_codes.h"
#include "run_command.h"

namespace tamselgp::cli {

int RunRunCommand(std::span<const std::string_view>, std::ostream&, std::ostream& err) {
  err << "tamselgp-cli run: this build has no serial port support (configured with TAMSELGP_BUILD_UI=OFF)\n";
  return kExitFailure;
}

}  // namespace tamselgp::cli
