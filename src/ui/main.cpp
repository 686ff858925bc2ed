// tamselgp: the operator's desktop application.
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QTimer>
#include <array>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string_view>

#include "app/station.h"
#include "app/station_folders.h"
#include "platform/mt_random.h"
#include "qtports/qt_clock.h"
#include "qtports/qt_port_catalog.h"
#include "qtports/qt_sleeper.h"
#include "qtports/station_timers.h"
#include "qtports/termination_signals.h"
#include "simunits/simulated_units_catalog.h"
#include "simunits/station_serial_port.h"
#include "tamselgp_version.h"
#include "ui/about_form.h"
#include "ui/bin_offset_form.h"
#include "ui/chip_config_form.h"
#include "ui/chip_select_form.h"
#include "ui/log_config_form.h"
#include "ui/main_window.h"
#include "ui/qt_prompter.h"
#include "ui/shutdown_signals.h"
#include "window/station_window.h"

namespace {

using namespace tamselgp;

bool EnvIs(const char* name, const char* value) {
  const char* set = std::getenv(name);
  return set && std::string(set) == value;
}

/// Saves a picture of the window after a delay and closes it, for demos on machines without a display.
void ScheduleScreenshot(ui::MainWindow& window) {
  const QString path = qEnvironmentVariable("TAMSELGP_SCREENSHOT");
  if (path.isEmpty()) return;
  const int delay = qEnvironmentVariableIntValue("TAMSELGP_SCREENSHOT_DELAY_MS");
  QTimer::singleShot(delay > 0 ? delay : 1500, &window, [&window, path] {
    window.grab().save(path);
    ui::CloseLikeCloseBox(&window);
  });
}

constexpr const char* kHelp =
    "Usage: tamselgp [PROJECT.PQX [OFF]]\n"
    "  or:  tamselgp --help | --version\n"
    "The TamselGP station: the operator's window for the gang programmer units.\n"
    "\n"
    "Without arguments the window opens for interactive use. With PROJECT.PQX it starts an unattended\n"
    "production run: the project is opened, the operation buttons are hidden and the units program the\n"
    "chips put in; a second argument OFF (any letter case) downloads the project to the units only, writes\n"
    "ResDW.Txt (\"Download Success\") when every unit took it and ends; it never waits for an operator.\n"
    "\n"
    "Options (only as the first argument; anything else is the project file):\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Environment: TAMSELGP_INFO_STDOUT=1 mirrors the information pane to standard output;\n"
    "QT_QPA_PLATFORM=offscreen runs the window without a display.\n"
    "SIGHUP, SIGINT and SIGTERM close the window as its close box does; the exit status is then 0.\n"
    "\n"
    "Exit status: 0 when the window is closed, and when a download-only run (OFF) wrote ResDW.Txt. A\n"
    "download-only run that cannot succeed ends by itself without ResDW.Txt, the reason in the pane's last\n"
    "line: 1 a file it must delete or write (a ResDW.Txt left by an earlier run, the result file, a production\n"
    "record line), 3 a unit's download failed, 4 the project is missing or cannot be read, 5 a configured\n"
    "unit was not found (no port, its port did not open, or no answer within 10 s), 6 no Kelvane.FWR in the\n"
    "current folder.\n";

/// --help and --version as the first argument, answered before Qt starts (no display needed); every other
/// command line is the station's own positional one. True when answered.
bool AnswerInfoOption(int argc, char* argv[]) {
  if (argc < 2) return false;
  const std::string_view first = argv[1];
  if (first == "--version") {
    std::cout << "tamselgp " << kVersion << std::endl;
    return true;
  }
  if (first == "--help") {
    std::cout << kHelp << std::flush;
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (AnswerInfoOption(argc, argv)) return std::cout.good() ? EXIT_SUCCESS : EXIT_FAILURE;
  QApplication application(argc, argv);
  QApplication::setApplicationName("TamselSuite Programmer");
  // The installed desktop entry and icon (packaging/): the window takes its icon from the icon theme.
  QApplication::setDesktopFileName("tamselgp");
  QApplication::setWindowIcon(QIcon::fromTheme("tamselgp"));

  qtports::QtClock clock;
  ui::QtPrompter prompter;
  platform::MtRandom random;
  qtports::QtSleeper sleeper;
  qtports::QtPortCatalog systemPorts;
  // Simulated units ("sim:N") come after the system's ports in the port list only when asked for.
  simunits::SimulatedUnitsCatalog catalog(systemPorts, simunits::SimulatedUnitsAsked());
  simunits::UnitBench bench;  // the units a "sim:N" port name opens, for the life of the window
  std::array<std::unique_ptr<simunits::StationSerialPort>, link::kChannelCount> serialPorts;
  app::StationPorts ports{clock, prompter, random, sleeper, catalog};
  for (int i = 0; i < link::kChannelCount; ++i) {
    serialPorts[i] = std::make_unique<simunits::StationSerialPort>(bench);
    ports.serialPorts[i] = serialPorts[i].get();
  }
  app::Station core(ports);
  window::StationWindow station(core);
  if (EnvIs("TAMSELGP_INFO_STDOUT", "1")) core.EchoLogTo(&std::cout);

  app::StartupContext context;
  const app::StationFolders folders =
      app::StationFoldersFor(QDir::toNativeSeparators(QApplication::applicationDirPath()).toStdString());
  context.appDir = folders.settings;
  context.dataDir = folders.data;
  // Qt reads the arguments from the wide command line on Windows: UTF-8 text here on every platform (argv
  // holds them in the ANSI code page there, and serves only the ASCII --help and --version above).
  for (const QString& argument : QApplication::arguments().mid(1)) context.arguments.push_back(argument.toStdString());

  // The timers follow the station core: start-up arms the search timer, its ticks switch it off.
  qtports::StationTimers timers(core);
  ui::MainWindow window(station, [&station, &context] { station.FormShow(context); });
  prompter.SetParent(&window);
  ui::AboutForm about(&window);
  ui::ChipConfigForm chipConfig(&window, station.ChipConfig());
  ui::BinOffsetForm binOffset(&window, station.OffsetDialog());
  ui::LogConfigForm logConfig(&window, station.LogConfig());
  ui::ChipSelectForm chipSelect(&window, station.ChipSelect());
  prompter.SetDialog(platform::DialogId::About, [&about] { return about.RunModal(); });
  prompter.SetDialog(platform::DialogId::BinOffset, [&binOffset] { return binOffset.Show(); });
  prompter.SetDialog(platform::DialogId::LogConfig, [&logConfig] { return logConfig.Show(); });
  prompter.SetDialog(platform::DialogId::ChipSelect, [&chipSelect] { return chipSelect.Show(); });
  prompter.SetDialog(platform::DialogId::ChipConfig, [&chipConfig] { return chipConfig.Show(); });

  // SIGHUP, SIGINT and SIGTERM close the window as its close box does; an operation still running is
  // recorded as interrupted by the signal.
  qtports::OnTerminationSignal(&window, [&window, &core](int signal) {
    core.SetCloseCause("interrupted by " + qtports::SignalName(signal));
    ui::CloseLikeCloseBox(&window);
  });
  ScheduleScreenshot(window);
  window.show();
  const int status = application.exec();
  // A download-only run's end says how it went (docs/station.md, "How a download-only run ends").
  return status != EXIT_SUCCESS ? status : core.ExitCode();
}
