// Simulated units inside the station's process: the "sim:N" port names, the port list that offers them
// only when asked, and the front-ends' serial port that opens them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "link/protocol.h"
#include "simunits/simulated_port_name.h"
#include "simunits/simulated_units_catalog.h"
#include "simunits/station_serial_port.h"
#include "support/fake_platform.h"
#include "support/qt_core_app.h"

namespace tamselgp::simunits {
namespace {

// --- the names ---

struct GoodName {
  const char* name;
  int unit;
  std::function<bool(const sim::UnitBehaviour&)> faults;  // the faults the name gives its unit
};

TEST(SimulatedPortName, ReadsTheUnitAndItsFaultsInTheSimulatorsNames) {
  const GoodName cases[] = {
      {"sim:1", 1, [](const sim::UnitBehaviour& b) { return !b.silent && !b.statusOp && b.slowFactor == 0; }},
      {"sim:10", 10, [](const sim::UnitBehaviour& b) { return !b.silent; }},
      {"sim:2?fault=silent", 2, [](const sim::UnitBehaviour& b) { return b.silent && !b.noise; }},
      {"sim:3?fault=status=erase:0x31&fault=noise", 3,
       [](const sim::UnitBehaviour& b) {
         return b.statusOp == sim::UnitOp::Erase && b.statusCode == 0x31 && b.noise && !b.silent;
       }},
      {"sim:7?fault=verify-mismatch=main&fault=slow=3", 7,
       [](const sim::UnitBehaviour& b) { return b.verifyMismatch == sim::ChipArea::Main && b.slowFactor == 3; }},
  };
  for (const GoodName& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(IsSimulatedPortName(c.name));
    const SimulatedPortSpec parsed = ReadSimulatedPortName(c.name);
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.unit, c.unit);
    EXPECT_TRUE(c.faults(parsed.behaviour));
  }
  EXPECT_EQ(ReadSimulatedPortName("sim:2?fault=silent").faults, "fault=silent");
  EXPECT_EQ(ReadSimulatedPortName("sim:2").faults, "");
  for (const char* serial : {"COM3", "/dev/ttyUSB0", "SIM1", "simulator"}) EXPECT_FALSE(IsSimulatedPortName(serial));
}

TEST(SimulatedPortName, RefusesWhatNamesNoUnitOrNoFaultOfIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"sim:0", "no simulated unit is numbered \"0\": the units are sim:1 to sim:10"},
      {"sim:11", "no simulated unit is numbered \"11\": the units are sim:1 to sim:10"},
      {"sim:x", "no simulated unit is numbered \"x\": the units are sim:1 to sim:10"},
      {"sim:01", "no simulated unit is numbered \"01\": the units are sim:1 to sim:10"},
      {"sim:", "no simulated unit is numbered \"\": the units are sim:1 to sim:10"},
      {"sim: 1", "no simulated unit is numbered \" 1\": the units are sim:1 to sim:10"},
      {"sim:2?fault=refuse-download", "unknown fault \"refuse-download\" (the faults are those of tamselgp-sim)"},
      {"sim:2?fault=status=erase:0", "unknown fault \"status=erase:0\" (the faults are those of tamselgp-sim)"},
      {"sim:2?fault=", "unknown fault \"\" (the faults are those of tamselgp-sim)"},
      {"sim:2?fault=silent&", "\"\" is not a fault: a simulated unit takes \"?fault=NAME\", more joined by \"&\""},
      {"sim:2?speed=3", "\"speed=3\" is not a fault: a simulated unit takes \"?fault=NAME\", more joined by \"&\""},
      {"sim:2?fault=delay=5", "the fault \"delay=5\" acts on the pseudo-terminals of tamselgp-sim only"},
      {"sim:2?fault=wire-rate", "the fault \"wire-rate\" acts on the pseudo-terminals of tamselgp-sim only"},
      {"sim:2?fault=chips-every=100",
       "the fault \"chips-every=100\" acts on the pseudo-terminals of tamselgp-sim only"},
  };
  for (const auto& [name, error] : cases) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsSimulatedPortName(name));
    EXPECT_EQ(ReadSimulatedPortName(name).error, error);
  }
  EXPECT_EQ(ReadSimulatedPortName("COM").error, "\"COM\" is no simulated unit's name");
}

// --- the port list ---

std::vector<std::string> SimNames(int from, int to) {
  std::vector<std::string> names;
  for (int unit = from; unit <= to; ++unit) names.push_back("sim:" + std::to_string(unit));
  return names;
}

TEST(SimulatedUnitsCatalog, OffersUnitsOnlyWhenAskedAndAfterTheSystemsPorts) {
  testing::FakePortCatalog system;
  system.ports = {"ttyUSB0", "ttyUSB1", "ttyUSB2"};
  struct Case {
    std::optional<std::string> asked;
    std::vector<std::string> ports;
  };
  const std::vector<std::string> real = system.ports;
  auto with = [&](std::vector<std::string> sims) {
    std::vector<std::string> all = real;
    all.insert(all.end(), sims.begin(), sims.end());
    return all;
  };
  const Case cases[] = {
      {std::nullopt, real},
      {"", real},
      {"4", with(SimNames(1, 4))},
      {"10", with(SimNames(1, 7))},  // ten entries at most: the real ports keep theirs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked.value_or("(not set)"));
    SimulatedUnitsCatalog catalog(system, c.asked);
    EXPECT_EQ(catalog.UsablePorts(), c.ports);
    EXPECT_TRUE(catalog.RefusedPorts().empty());
  }
}

TEST(SimulatedUnitsCatalog, AValueThatIsNoCountAddsNoUnitAndIsNamed) {
  testing::FakePortCatalog system;
  system.ports = {"ttyUSB0"};
  for (const char* value : {"0", "11", "x", "4?fault=silent", "04", "-1"}) {
    SCOPED_TRACE(value);
    SimulatedUnitsCatalog catalog(system, std::string(value));
    EXPECT_EQ(catalog.UsablePorts(), std::vector<std::string>{"ttyUSB0"});
    ASSERT_EQ(catalog.RefusedPorts().size(), 1u);
    EXPECT_EQ(catalog.RefusedPorts()[0].name, "sim:1 to sim:10");
    EXPECT_EQ(catalog.RefusedPorts()[0].reason,
              "TAMSELGP_SIMULATED_UNITS=\"" + std::string(value) + "\" is not a number from 1 to 10");
  }
}

// --- the port ---

class Events final : public platform::SerialPortListener {
 public:
  std::string received;
  int hangUps{0};
  std::string hangUpReason;
  int receiveErrors{0};
  std::function<void()> onReceive;

  void OnReceive(std::span<const std::uint8_t> bytes) override {
    received.append(bytes.begin(), bytes.end());
    if (onReceive) onReceive();
  }
  void OnReceiveError() override { ++receiveErrors; }
  void OnHangUp(const std::string& reason) override {
    ++hangUps;
    hangUpReason = reason;
  }
};

class StationSerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::CoreApp(); }

  /// Runs the event loop until the condition holds; false when it does not within a generous bound.
  static bool RunUntil(const std::function<bool()>& condition) {
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
      if (waited.elapsed() > 20000) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
  }

  static bool Identify(StationSerialPort& port) {
    return port.Write(std::span<const std::uint8_t>(link::kIdentifyRequest));
  }

  UnitBench bench;
};

TEST_F(StationSerialPortTest, ASimulatedUnitAnswersFromTheEventLoopNeverInsideWrite) {
  StationSerialPort port(bench);
  Events events;
  port.SetListener(&events);
  port.SetName("sim:3");
  ASSERT_TRUE(port.Open()) << port.OpenError();
  EXPECT_TRUE(port.IsOpen());
  EXPECT_TRUE(port.Simulated());
  EXPECT_EQ(port.OpenError(), "");

  ASSERT_TRUE(Identify(port));
  EXPECT_EQ(events.received, "") << "the answer came inside Write";
  EXPECT_EQ(port.BytesToWrite(), 0);
  ASSERT_TRUE(RunUntil([&] { return events.received.find("TamselGP8800 V2.07") != std::string::npos; }));
  ASSERT_NE(bench.Unit(3), nullptr);
  EXPECT_TRUE(bench.Unit(3)->Identified());

  // A request written while the listener hears an answer is answered later, from the loop again.
  bool written = false;
  int nested = 0;
  events.onReceive = [&] {
    if (written) return;
    written = true;
    const std::size_t before = events.received.size();
    Identify(port);
    nested += events.received.size() != before;
  };
  events.received.clear();
  ASSERT_TRUE(Identify(port));
  ASSERT_TRUE(RunUntil([&] {
    std::size_t count = 0;
    for (std::size_t at = 0; (at = events.received.find("TamselGP8800", at)) != std::string::npos; ++at) ++count;
    return count == 2;
  }));
  EXPECT_TRUE(written);
  EXPECT_EQ(bench.Unit(3)->Counters().identifyRequests, 3);
  EXPECT_EQ(nested, 0);
}

TEST_F(StationSerialPortTest, OneUnitIsOpenOnOnePortAtATimeAndKeepsWhatItHeardBetweenOpens) {
  StationSerialPort first(bench);
  StationSerialPort second(bench);
  first.SetName("sim:1");
  second.SetName("sim:1?fault=silent");
  ASSERT_TRUE(first.Open());
  EXPECT_FALSE(second.Open());
  EXPECT_EQ(second.OpenError(), "simulated unit 1 is open on another port already");
  ASSERT_TRUE(Identify(first));
  first.Close();
  EXPECT_FALSE(first.IsOpen());

  // The same unit, now silent: it still counts the request it took before.
  Events events;
  second.SetListener(&events);
  ASSERT_TRUE(second.Open()) << second.OpenError();
  EXPECT_EQ(bench.Unit(1)->Counters().identifyRequests, 1);
  ASSERT_TRUE(Identify(second));
  EXPECT_EQ(bench.Unit(1)->Counters().identifyRequests, 2);
  EXPECT_TRUE(bench.Unit(1)->Behaviour().silent);
  QCoreApplication::processEvents();
  EXPECT_EQ(events.received, "");
}

TEST_F(StationSerialPortTest, ABadSimulatedNameDoesNotOpenAndSaysWhy_OtherNamesAreSerialPorts) {
  StationSerialPort port(bench);
  port.SetName("sim:11");
  EXPECT_FALSE(port.Open());
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(port.OpenError(), "no simulated unit is numbered \"11\": the units are sim:1 to sim:10");
  EXPECT_FALSE(port.Write(std::span<const std::uint8_t>(link::kIdentifyRequest)));

  // Not a simulated name: QSerialPort tries it, and its reason is given.
  port.SetName("/nonexistent/tamselgp-no-port");
  EXPECT_FALSE(port.Open());
  EXPECT_FALSE(port.Simulated());
  EXPECT_NE(port.OpenError(), "");
  EXPECT_EQ(port.OpenError().find("simulated"), std::string::npos) << port.OpenError();
}

TEST_F(StationSerialPortTest, ASimulatedNameLeadsToItsUnitWhateverItsFaults_OtherNamesToTheSystemsDevice) {
  const StationSerialPort port(bench);
  const struct {
    const char* name;
    const char* device;
  } simulated[] = {
      {"sim:2", "sim:2"},
      {"sim:2?fault=silent", "sim:2"},
      {"sim:10?fault=noise&fault=silent", "sim:10"},
      {"sim:02", ""},
      {"sim:11", ""},
      {"sim:2?fault=no-such-fault", ""},
  };
  for (const auto& row : simulated) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(port.DeviceIdentity(row.name), row.device);
  }
  // Any other name is asked of the system, as the serial port would open it.
#ifdef _WIN32
  const std::string device = "\\\\.\\com3";
  EXPECT_EQ(port.DeviceIdentity(device), "COM3");
#else
  const std::string device = "/dev/null";
  EXPECT_TRUE(port.DeviceIdentity(device).starts_with("char ")) << port.DeviceIdentity(device);
#endif
  EXPECT_EQ(port.DeviceIdentity(device), qtports::SystemDeviceIdentity(device));
  EXPECT_EQ(port.DeviceIdentity("/nonexistent/tamselgp-no-port"), "");
}

TEST_F(StationSerialPortTest, AUnitThatDropsItsLineHangsUpAndDoesNotOpenAgain) {
  StationSerialPort port(bench);
  Events events;
  port.SetListener(&events);
  port.SetName("sim:5?fault=hangup-after=1");
  ASSERT_TRUE(port.Open());
  ASSERT_TRUE(Identify(port));
  ASSERT_TRUE(RunUntil([&] { return events.hangUps == 1; }));
  EXPECT_NE(events.received.find("TamselGP8800"), std::string::npos) << "the last answer comes before the hang-up";
  EXPECT_EQ(events.hangUpReason, "the simulated unit dropped its line");
  EXPECT_FALSE(port.IsOpen());
  EXPECT_FALSE(port.Simulated());
  EXPECT_FALSE(port.Open());
  EXPECT_EQ(port.OpenError(), "the simulated unit has dropped its line");
}

}  // namespace
}  // namespace tamselgp::simunits
