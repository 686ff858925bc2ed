// The programs with simulated units inside their own process ("sim:N" port names), as a trainer or a demo
// runs them with no hardware: no pseudo-terminal and no tamselgp-sim, so these run on every platform.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include "station_process.h"

namespace {

// Byte count of the object file that Pattern fills; MakeProject checks that the whole of it was
// written.
constexpr int kFileBytes = 20000;

// Byte i is the low eight bits of i * 13 + 5. For example, i = 0 gives 5 and i = 20 gives 265,
// which is stored as 9.
QByteArray Pattern() {
  QByteArray bytes(kFileBytes, '\0');
  for (int i = 0; i < kFileBytes; ++i) bytes[i] = static_cast<char>(i * 13 + 5);
  return bytes;
}

QString Cli() {
  return tamselgp::testing::BuiltProgram("tamselgp-cli");
}

/// The units sim:1 to sim:N, with `faults` after unit `faulty`'s name.
QStringList SimPorts(int count, int faulty = 0, const QString& faults = {}) {
  QStringList ports;
  // A unit gets `faults` only when its number equals `faulty`. The default of 0 matches no unit,
  // since numbering starts at 1. For example, SimPorts(3, 2, "?fault=x") gives sim:1,
  // sim:2?fault=x, sim:3.
  for (int unit = 1; unit <= count; ++unit) ports << QString("sim:%1").arg(unit) + (unit == faulty ? faults : "");
  return ports;
}

/// The project's name and folder when they are not ASCII: a Chinese name in a Cyrillic folder.
constexpr const char* kNonAsciiFolder = "Линия";
constexpr const char* kNonAsciiProject = "线体 7.PQX";

/// Moves `project` into the folder "Линия" beside it as "线体 7.PQX"; the new path. The project is made under an
/// ASCII name first, so these tests depend on nothing but opening it.
QString MoveToNonAsciiName(const QTemporaryDir& folder, const QString& project) {
  // These checks are EXPECT rather than ASSERT because gtest's ASSERT macros can only return from
  // void functions. The moved path is returned either way, so a failed move shows up later when
  // the project cannot be opened.
  EXPECT_TRUE(QDir(folder.path()).mkdir(QString::fromUtf8(kNonAsciiFolder)));
  const QString moved = folder.filePath(QString::fromUtf8(kNonAsciiFolder) + "/" + QString::fromUtf8(kNonAsciiProject));
  EXPECT_TRUE(QFile::rename(project, moved)) << moved.toStdString();
  return moved;
}

/// Writes the object file and makes the project of the line with tamselgp-cli.
void MakeProject(const QTemporaryDir& folder, const QString& project) {
  // The object file goes beside the project in the same temporary folder, and its contents come
  // from Pattern.
  QFile object(folder.filePath("app.bin"));
  ASSERT_TRUE(object.open(QIODevice::WriteOnly));
  ASSERT_EQ(object.write(Pattern()), kFileBytes);
  object.close();
  QProcess cli;
  // The project is made from the object file at offset 0 for the named chip. A failed ASSERT here
  // returns only from this helper, but it still counts as a fatal failure in the caller's SetUp.
  cli.start(Cli(), {"project", "make", "--chip", "R7F701401xxxx", "--offset", "0", object.fileName(), "-o", project});
  ASSERT_TRUE(cli.waitForFinished(20000));
  ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
}

// --- tamselgp-cli run ---

class SimulatedUnitsRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tamselgp::testing::CoreApp();
    ASSERT_TRUE(folder.isValid());
    // Each test gets a fresh temporary folder with a newly made project, so no report or moved
    // file carries over between tests.
    MakeProject(folder, project());
  }

  // The project name contains a space, so the path is passed as a single argument rather than
  // split.
  QString project() const { return folder.filePath("line 3.PQX"); }
  QString report() const { return folder.filePath("report.json"); }

  using RunResult = tamselgp::testing::ProgramRun;
  RunResult Run(const QStringList& arguments, const QString& simulatedUnits = {}) {
    // The inherited TAMSELGP_SIMULATED_UNITS is removed first, so a value in the shell that runs
    // the tests cannot add sim ports. Only a non-empty `simulatedUnits` sets it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("TAMSELGP_SIMULATED_UNITS");
    if (!simulatedUnits.isEmpty()) environment.insert("TAMSELGP_SIMULATED_UNITS", simulatedUnits);
    return tamselgp::testing::RunToEnd(Cli(), arguments, folder.path(), environment);
  }

  // A missing or unreadable report gives an empty array here rather than stopping the test, so the
  // size checks that follow report the failure.
  QJsonArray ReportedUnits() const {
    QFile file(report());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object()["units"].toArray();
  }

  QTemporaryDir folder;
};

TEST_F(SimulatedUnitsRunTest, TenUnitsInTheProcessProgramAndTheRunEndsWith0) {
  const QStringList ports = SimPorts(10);
  // The report lists units in the order of --ports, which is why entry i is compared with ports[i]
  // below.
  const RunResult result = Run({"run", project(), "--ports", ports.join(','), "--auto", "--report", report()});
  EXPECT_EQ(result.exitCode, 0) << result.err.toStdString() << result.out.toStdString();
  const QJsonArray units = ReportedUnits();
  ASSERT_EQ(units.size(), 10);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i + 1);
    const QJsonObject unit = units[i].toObject();
    EXPECT_EQ(unit["port"].toString(), ports[i]);
    EXPECT_EQ(unit["identity"].toString(), "TamselGP8800 V2.07");
    EXPECT_EQ(unit["outcome"].toString(), "passed");
    EXPECT_TRUE(result.out.contains(QString("编程器 %1 : Chip Verify Success!").arg(i + 1)))
        << result.out.toStdString();
  }
}

TEST_F(SimulatedUnitsRunTest, AProjectWithANonAsciiNameInANonAsciiFolderRunsAndTheRunEndsWith0) {
  const QString project = MoveToNonAsciiName(folder, this->project());
  const RunResult result = Run({"run", project, "--ports", SimPorts(2).join(','), "--auto", "--report", report()});
  EXPECT_EQ(result.exitCode, 0) << result.err.toStdString() << result.out.toStdString();
  const QJsonArray units = ReportedUnits();
  ASSERT_EQ(units.size(), 2);
  for (const QJsonValue& unit : units) EXPECT_EQ(unit.toObject()["outcome"].toString(), "passed");
}

TEST_F(SimulatedUnitsRunTest, AUnitSetToFailByItsFaultListFailsAndTheRunEndsWith3) {
  // Only unit 7, at index 6, gets the verify fault. A run in which any unit fails ends with 3,
  // while the other nine must still pass.
  const QStringList ports = SimPorts(10, 7, "?fault=verify-mismatch=main");
  const RunResult result = Run({"run", project(), "--ports", ports.join(','), "--auto", "--report", report()});
  EXPECT_EQ(result.exitCode, 3) << result.err.toStdString() << result.out.toStdString();
  const QJsonArray units = ReportedUnits();
  ASSERT_EQ(units.size(), 10);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i + 1);
    const QJsonObject unit = units[i].toObject();
    EXPECT_EQ(unit["port"].toString(), ports[i]);
    EXPECT_EQ(unit["outcome"].toString(), i + 1 == 7 ? "failed" : "passed");
  }
  // Only the start of the failure text is fixed; the chip value that follows it is not checked.
  EXPECT_TRUE(units[6].toObject()["failure"].toString().startsWith("Main Flash CheckSum Error,Chip=0x"))
      << units[6].toObject()["failure"].toString().toStdString();
}

TEST_F(SimulatedUnitsRunTest, BadSimulatedNamesAreRefusedInTheirChannelsLineLikePortsThatDoNotOpen) {
  const QStringList ports{"sim:1", "sim:0", "sim:11", "sim:x", "sim:2?fault=refuse-download", "sim:1?fault=silent"};
  const QString numbered = "\": the units are sim:1 to sim:10";
  // Entry i is the refusal expected for ports[i], shown in the pane of programmer i + 1. The first
  // entry is empty because sim:1 opens. The last port names sim:1 again, so channel 6 is refused
  // as a duplicate even with a valid fault.
  const QString refusals[] = {
      "",
      "Port \"sim:0\" cannot be opened: no simulated unit is numbered \"0" + numbered,
      "Port \"sim:11\" cannot be opened: no simulated unit is numbered \"11" + numbered,
      "Port \"sim:x\" cannot be opened: no simulated unit is numbered \"x" + numbered,
      "Port \"sim:2?fault=refuse-download\" cannot be opened: unknown fault \"refuse-download\" (the faults are "
      "those of tamselgp-sim)",
      "Port \"sim:1?fault=silent\" is listed for programmer 1 already: not opened twice",
  };
  // A search deadline of an hour: the run must not wait for units whose ports did not open.
  const RunResult result =
      Run({"run", project(), "--ports", ports.join(','), "--download", "--find-timeout", "3600", "--report", report()});
  EXPECT_EQ(result.exitCode, 3) << result.err.toStdString();
  const QJsonArray units = ReportedUnits();
  ASSERT_EQ(units.size(), 6);
  EXPECT_EQ(units[0].toObject()["outcome"].toString(), "passed");
  // Channels 2 to 6 must each print their refusal and also report it, word for word, as the
  // failure in the report.
  for (int i = 1; i < 6; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_TRUE(result.out.contains(QString("编程器 %1 : ").arg(i + 1) + refusals[i])) << result.out.toStdString();
    EXPECT_EQ(units[i].toObject()["outcome"].toString(), "failed");
    EXPECT_EQ(units[i].toObject()["failure"].toString(), refusals[i]);
  }
}

TEST_F(SimulatedUnitsRunTest, ThePortListOffersUnitsOnlyWhenAsked) {
  // No "ConfigKvd.ini" and no --ports: the port list is the system's, with sim:1 to sim:3 after its ports
  // when TAMSELGP_SIMULATED_UNITS asks for them.
  const RunResult asked = Run({"run", project(), "--auto", "--report", report()}, "3");
  QStringList simulated;
  for (const QJsonValue& unit : ReportedUnits()) {
    const QJsonObject entry = unit.toObject();
    if (!entry["port"].toString().startsWith("sim:")) continue;
    simulated << entry["port"].toString();
    EXPECT_EQ(entry["outcome"].toString(), "passed") << asked.out.toStdString();
  }
  // The three units come after the system's ports, in numbering order, and with no faults
  // attached.
  EXPECT_EQ(simulated, SimPorts(3));

  // The old report is removed so that its presence afterwards shows whether the unasked run wrote
  // one.
  QFile::remove(report());
  const RunResult unasked = Run({"run", project(), "--auto", "--report", report()});
  EXPECT_NE(unasked.exitCode, 0);
  EXPECT_FALSE(unasked.out.contains("sim:")) << unasked.out.toStdString();
  // With no serial port on the machine there is no port at all, and no report.
  if (QFile::exists(report())) {
    for (const QJsonValue& unit : ReportedUnits()) EXPECT_FALSE(unit.toObject()["port"].toString().startsWith("sim:"));
  } else {
    EXPECT_TRUE(unasked.out.contains("the port list is empty!")) << unasked.out.toStdString();
  }

  // The value 11 is outside 1 to 10. The run names the units it left out and says why, rather than
  // failing silently.
  const RunResult refused = Run({"run", project(), "--auto", "--report", report()}, "11");
  EXPECT_TRUE(
      refused.out.contains("Port \"sim:1 to sim:10\" is left out of the port list: "
                           "TAMSELGP_SIMULATED_UNITS=\"11\" is not a number from 1 to 10"))
      << refused.out.toStdString();
}

// --- the window program ---

class SimulatedUnitsWindowTest : public tamselgp::testing::StationProcessFixture {
 protected:
  void SetUp() override {
    StationProcessFixture::SetUp();
    // The firmware file only has to exist, so an empty one is enough.
    QFile firmware(folder.filePath("Kelvane.FWR"));  // the units need none: an empty stand-in
    ASSERT_TRUE(firmware.open(QIODevice::WriteOnly));
    MakeProject(folder, project());
  }
  void TearDown() override {
    StationProcessFixture::TearDown();
    // qputenv changes the test process's own environment. Removing the variable here keeps one
    // test's units from appearing in the tests that run after it.
    qunsetenv("TAMSELGP_SIMULATED_UNITS");
  }

  void WriteSettings(const QStringList& ports) {
    QFile settings(folder.filePath("ConfigKvd.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The lines use CRLF endings: a first line, then a [Connection] section with TOTDEV set to the
    // count and DEV1..DEVn set to the ports. For example, two ports give TOTDEV=2, DEV1=sim:1,
    // DEV2=sim:2?fault=… Truncate replaces any earlier settings.
    QByteArray text = "units\r\n[Connection]\r\nTOTDEV=" + QByteArray::number(ports.size()) + "\r\n";
    for (int i = 0; i < ports.size(); ++i) text += "DEV" + QByteArray::number(i + 1) + "=" + ports[i].toUtf8() + "\r\n";
    settings.write(text);
  }

  QString project() const { return folder.filePath("line 7.PQX"); }
  QString resultFile() const { return folder.filePath("ResDW.Txt"); }

  void ExpectTheOffLineRunEndsWithTheResultFile(int units) {
    ExpectTheOffLineRunEndsWithTheResultFile(units, project());
  }
  void ExpectTheOffLineRunEndsWithTheResultFile(int units, const QString& project) {
    // The station gets the project path and "OFF" as its arguments and must end by itself, with no
    // input from the test.
    StartStation({project, "OFF"});
    const bool finished = station.waitForFinished(60000);
    // Output still buffered when the process ends is read before the checks, so a failure message
    // shows everything the station printed.
    output += QString::fromUtf8(station.readAllStandardOutput());
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(station.exitCode(), 0);
    // Each unit reports "Download Success!" exactly once, so the count must equal the number of
    // units.
    EXPECT_EQ(output.count("Download Success!"), units) << output.toStdString();
    QFile result(resultFile());
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    // The result file holds only the success line with a CRLF ending, and nothing written per
    // unit.
    EXPECT_EQ(result.readAll(), QByteArray("Download Success\r\n"));
  }
};

TEST_F(SimulatedUnitsWindowTest, UnitsNamedInTheSettingsFileTakeTheProjectAndTheRunEndsWith0) {
  WriteSettings(SimPorts(4));
  ExpectTheOffLineRunEndsWithTheResultFile(4);
}

TEST_F(SimulatedUnitsWindowTest, UnitsAskedForInThePortListTakeTheProjectAndTheRunEndsWith0) {
  qputenv("TAMSELGP_SIMULATED_UNITS", "4");  // no settings file: the system's port list, and four units
  ExpectTheOffLineRunEndsWithTheResultFile(4);
}

TEST_F(SimulatedUnitsWindowTest, AProjectWithANonAsciiNameInANonAsciiFolderOpensFromTheCommandLine) {
  WriteSettings(SimPorts(4));
  ExpectTheOffLineRunEndsWithTheResultFile(4, MoveToNonAsciiName(folder, project()));
}

TEST_F(SimulatedUnitsWindowTest, AUnitSetToRefuseTheDownloadLeavesNoResultFileAndTheRunEndsWith3) {
  // Only unit 2 gets the status fault, which makes it refuse the download while unit 1 succeeds.
  WriteSettings(SimPorts(2, 2, "?fault=status=download:0x45"));
  StartStation({project(), "OFF"});
  ASSERT_TRUE(WaitForLine("编程器 1 : Download Success!")) << output.toStdString();
  ASSERT_TRUE(WaitForLine("编程器 2 : 命令执行错误!")) << output.toStdString();
  // Once a unit has failed the run must still end within 20 s, with exit code 3.
  ASSERT_TRUE(station.waitForFinished(20000)) << "the run ends by itself";
  EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(station.exitCode(), 3);
  // One refusing unit is enough for no result file to be written, even though unit 1 succeeded.
  EXPECT_FALSE(QFile::exists(resultFile()));
}

}  // namespace
