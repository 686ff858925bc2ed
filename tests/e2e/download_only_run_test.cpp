// The download-only run as a supervisor starts it, `tamselgp PROJECT.PQX OFF`, headless: the program must
// end by itself, its exit code and the pane's last line say why, and "ResDW.Txt" is only there when every
// unit took the download. The honest units are simulated inside the program ("sim:N", every platform); the
// hostile ones are written here, on pseudo-terminals of the test's own (Linux).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <functional>

#include "station_process.h"
#include "support/log_folder.h"

#ifndef _WIN32
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "link/protocol.h"
#include "support/link_frames.h"
#include "support/port_alias.h"
#include "support/raw_pty.h"
#endif

namespace {

constexpr int kFileBytes = 20000;

class DownloadOnlyRunProcessTest : public tamselgp::testing::StationProcessFixture {
 protected:
  void SetUp() override {
    StationProcessFixture::SetUp();
    QByteArray bytes(kFileBytes, '\0');
    for (int i = 0; i < kFileBytes; ++i) bytes[i] = static_cast<char>(i * 11 + 3);
    Write("app.bin", bytes);
    QProcess cli;
    cli.start(
        tamselgp::testing::BuiltProgram("tamselgp-cli"),
        {"project", "make", "--chip", "R7F701401xxxx", "--offset", "0", folder.filePath("app.bin"), "-o", project()});
    ASSERT_TRUE(cli.waitForFinished(20000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    Write("Kelvane.FWR", "");  // the units need none: an empty stand-in
    // A customer log: written however short the run (an automatic log leaves out one of fewer than seven
    // lines), and in the test's own folder on every platform.
    Write("GenLogX.cfg", "[ConfigLog]\r\nEnLog\r\nCustomer\r\nCusDef1\r\nSpcFile=" +
                             QDir::toNativeSeparators(logFile()).toUtf8() + "\r\n[EndCfg]\r\n");
  }

  QString project() const { return folder.filePath("line 7.PQX"); }
  QString resultFile() const { return folder.filePath("ResDW.Txt"); }
  QString logFile() const { return folder.filePath("run.log"); }

  void Write(const QString& name, const QByteArray& bytes) {
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
    file.write(bytes);
  }

  /// "ConfigKvd.ini" beside the program, naming these ports as the units' in order.
  void NameUnits(const QStringList& ports) {
    QByteArray text = "units\r\n[Connection]\r\nTOTDEV=" + QByteArray::number(ports.size()) + "\r\n";
    for (int i = 0; i < ports.size(); ++i) text += "DEV" + QByteArray::number(i + 1) + "=" + ports[i].toUtf8() + "\r\n";
    Write("ConfigKvd.ini", text);
  }

  /// Starts the run and waits for its end, `serve` called between the waits; its exit code, or -1 when it
  /// crashed or did not end within two minutes.
  int RunToItsEnd(
      const QString& projectPath, const std::function<void()>& serve = [] {}) {
    output.clear();
    StartStation({projectPath, "OFF"});
    for (int waited = 0; waited < 6000 && station.state() != QProcess::NotRunning; ++waited) {
      serve();
      station.waitForFinished(20);
    }
    output += QString::fromUtf8(station.readAllStandardOutput());
    EXPECT_EQ(station.state(), QProcess::NotRunning) << "still running after two minutes: " << output.toStdString();
    if (station.state() != QProcess::NotRunning) return -1;
    return station.exitStatus() == QProcess::NormalExit ? station.exitCode() : -1;
  }

  /// What the run's log holds.
  QString Log() const {
    QFile file(logFile());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
};

// Each way a run cannot succeed has its code, its last line in the pane and in the log, and no result file.
TEST_F(DownloadOnlyRunProcessTest, EveryFailureEndsTheRunWithItsExitCodeAndNoResultFile) {
  const struct {
    const char* name;
    std::function<void()> prepare;
    QString project;  // empty: the project of the line
    int code;
    QString reason;
    bool searched;  // the run came as far as the search for the units
  } cases[] = {
      {"no firmware file in the current folder",
       [this] { QFile::remove(folder.filePath("Kelvane.FWR")); },
       {},
       6,
       "the unit firmware file \"Kelvane.FWR\" is not in the current folder",
       false},
      {"a project that is not there", [] {}, "gone.PQX", 4, "\" is missing or cannot be read; no unit was touched",
       false},
      {"a project that is damaged", [this] { Write("damaged.PQX", QByteArray(5000, '\x11')); }, "damaged.PQX", 4,
       "\" is missing or cannot be read; no unit was touched", false},
      {"a result file of an earlier run that cannot be deleted (a folder with a file in it in its place)",
       [this] {
         ASSERT_TRUE(QDir(folder.path()).mkpath("ResDW.Txt"));
         Write("ResDW.Txt/kept", "x");
       },
       {},
       1,
       "the result file of an earlier run cannot be deleted; no unit was touched",
       false},
      {"units whose ports do not open",
       [this] {
         NameUnits({"sim:11", "sim:12"});
       },
       {},
       5,
       "programmers 1 and 2 of 2 not found: their ports did not open",
       true},
      {"a unit that refuses the download",
       [this] {
         NameUnits({"sim:1", "sim:2?fault=status=download:0x45", "sim:3"});
       },
       {},
       3,
       "the download failed on programmer 2",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NameUnits({"sim:1", "sim:2"});
    Write("Kelvane.FWR", "");
    c.prepare();
    const QString path = c.project.isEmpty() ? project() : folder.filePath(c.project);
    EXPECT_EQ(RunToItsEnd(path), c.code) << output.toStdString();
    const QString end = QString("The download-only run ends with exit code %1: ").arg(c.code);
    EXPECT_EQ(output.count(end), 1) << output.toStdString();
    EXPECT_TRUE(output.contains(c.reason)) << output.toStdString();
    EXPECT_EQ(output.contains("Checking Device"), c.searched) << output.toStdString();
    EXPECT_FALSE(QFileInfo(resultFile()).isFile());
    EXPECT_TRUE(Log().contains(end)) << Log().toStdString();
    QFile::remove(logFile());
    QDir(resultFile()).removeRecursively();
  }
}

// The production record lacks a unit's download (a folder in its place): the run fails as tamselgp-cli run
// does when a line is not written.
TEST_F(DownloadOnlyRunProcessTest, ADownloadThatTheProductionRecordLacksEndsTheRunWith1) {
  TAMSELGP_LINUX_ONLY_LOG_FOLDER();
  NameUnits({"sim:1", "sim:2"});
  ASSERT_TRUE(QDir(folder.path()).mkpath("RuzodiLogS/production-record.jsonl"));
  EXPECT_EQ(RunToItsEnd(project()), 1) << output.toStdString();
  EXPECT_EQ(output.count("Download Success!"), 2) << output.toStdString();
  EXPECT_TRUE(
      output.contains("The download-only run ends with exit code 1: the production record line of the "
                      "download of programmer 1 was not written: cannot append to '"))
      << output.toStdString();
  EXPECT_FALSE(QFile::exists(resultFile()));
}

// A supervisor (or an editor) that keeps the earlier result file open: Windows does not let it be deleted,
// and the run stops before any unit is touched; Linux deletes it, and the run goes on to its success.
TEST_F(DownloadOnlyRunProcessTest, AResultFileAnotherProgramHoldsOpenAtStartUp) {
  NameUnits({"sim:1", "sim:2"});
  Write("ResDW.Txt", "Download Success\r\n");
  QFile holder(resultFile());
  ASSERT_TRUE(holder.open(QIODevice::ReadOnly));  // Qt shares reading and writing, not deletion
  const int code = RunToItsEnd(project());
  holder.close();
#ifdef _WIN32
  EXPECT_EQ(code, 1) << output.toStdString();
  EXPECT_TRUE(output.contains("The result file of an earlier run is still there: cannot delete '"))
      << output.toStdString();
  EXPECT_TRUE(
      output.contains("The download-only run ends with exit code 1: the result file of an earlier run cannot "
                      "be deleted; no unit was touched."))
      << output.toStdString();
  EXPECT_FALSE(output.contains("Checking Device")) << output.toStdString();
#else
  EXPECT_EQ(code, 0) << output.toStdString();
  EXPECT_EQ(output.count("Download Success!"), 2) << output.toStdString();
  QFile result(resultFile());
  ASSERT_TRUE(result.open(QIODevice::ReadOnly));
  EXPECT_EQ(result.readAll(), QByteArray("Download Success\r\n"));
#endif
}

#ifndef _WIN32

/// How a hostile unit answers the download blocks, after it answered the search with the expected identity
/// and acknowledged the download configuration.
enum class Hostility {
  ShortRefusal,         // each block refused with a one-byte status, 0xE1
  LongRefusal,          // each block refused with a reply of 14 payload bytes whose first (byte 8) is 0xE2
  IdentityForBlock3Ack  // the identity frame in place of block 3's acknowledgement (a unit that restarted), the
                        // blocks after it acknowledged as if nothing had happened
};

/// A unit played on a raw pseudo-terminal of the test's own.
class HostileUnit {
 public:
  explicit HostileUnit(Hostility hostility) : hostility_(hostility) {
    std::string path;
    master_ = tamselgp::testing::OpenRawPtyMaster(path);
    if (master_ >= 0) alias_.emplace(path);
  }
  HostileUnit(const HostileUnit&) = delete;
  HostileUnit& operator=(const HostileUnit&) = delete;
  ~HostileUnit() {
    if (master_ >= 0) ::close(master_);
  }

  QString Path() const { return alias_ ? QString::fromStdString(alias_->Path()) : QString(); }
  int BlocksAsked() const { return blocks_; }

  /// Reads what the station sent and answers each whole frame of it; call it often.
  void Serve() {
    std::array<std::uint8_t, 4096> chunk{};
    for (ssize_t n; (n = ::read(master_, chunk.data(), chunk.size())) > 0;) {
      received_.insert(received_.end(), chunk.begin(), chunk.begin() + n);
    }
    for (std::optional<Bytes> message; (message = NextMessage());) Answer(*message);
  }

 private:
  using Bytes = tamselgp::testing::Bytes;

  /// The next whole frame's content, unstuffed; the trailer bytes between frames are passed over.
  std::optional<Bytes> NextMessage() {
    const auto open = std::find(received_.begin(), received_.end(), tamselgp::link::kFrameDelimiter);
    received_.erase(received_.begin(), open);
    if (received_.empty()) return std::nullopt;
    const auto close = std::find(received_.begin() + 1, received_.end(), tamselgp::link::kFrameDelimiter);
    if (close == received_.end()) return std::nullopt;
    Bytes message;
    for (auto at = received_.begin() + 1; at != close; ++at) {
      if (*at == tamselgp::link::kFrameEscape && at + 1 != close) {
        ++at;
        message.push_back(*at == tamselgp::link::kEscapedDelimiter ? tamselgp::link::kFrameDelimiter
                                                                   : tamselgp::link::kFrameEscape);
      } else {
        message.push_back(*at);
      }
    }
    received_.erase(received_.begin(), close + 1);
    return message;
  }

  void Answer(const Bytes& message) {
    using namespace tamselgp::testing;
    const Bytes ack = Frame(Reply({tamselgp::link::kStatusAck}));
    if (message == Bytes{0xA3, 0xA5, 0x35}) return Send(Frame(IdentifyReply("TamselGP8800")));
    const std::uint8_t code = message.empty() ? 0 : message[0];
    if (code != tamselgp::link::kCmdMainDataBlock && code != tamselgp::link::kCmdExtDataBlock) return Send(ack);
    const int block = blocks_++;
    switch (hostility_) {
      case Hostility::ShortRefusal:
        return Send(Frame(Reply({0xE1})));
      case Hostility::LongRefusal: {
        Bytes payload(14, 0);
        payload[0] = tamselgp::link::kStatusProgramError;  // 0xE2
        return Send(Frame(Reply(payload)));
      }
      case Hostility::IdentityForBlock3Ack:
        return Send(block == 3 ? Frame(IdentifyReply("TamselGP8800")) : ack);
    }
  }

  void Send(const Bytes& bytes) {
    [[maybe_unused]] const ssize_t written = ::write(master_, bytes.data(), bytes.size());
  }

  Hostility hostility_;
  int master_{-1};
  std::optional<tamselgp::testing::PortAlias> alias_;
  Bytes received_;
  int blocks_{0};
};

class HostileUnitRunTest : public DownloadOnlyRunProcessTest, public ::testing::WithParamInterface<Hostility> {};

// One hostile unit between two honest ones: the honest units take the download, the hostile one must not be
// counted as having taken it, so the run writes no result file and ends with 3 (the download failed on it).
TEST_P(HostileUnitRunTest, OneHostileUnitAmongHonestOnesLeavesNoResultFileAndEndsWith3) {
  HostileUnit hostile(GetParam());
  ASSERT_FALSE(hostile.Path().isEmpty());
  NameUnits({"sim:1", hostile.Path(), "sim:2"});
  EXPECT_EQ(RunToItsEnd(project(), [&] { hostile.Serve(); }), 3) << output.toStdString();
  EXPECT_FALSE(QFile::exists(resultFile()));
  EXPECT_GT(hostile.BlocksAsked(), 0) << "the hostile unit was sent the download";
  EXPECT_TRUE(output.contains("编程器 1 : Download Success!")) << output.toStdString();
  EXPECT_TRUE(output.contains("编程器 3 : Download Success!")) << output.toStdString();
  EXPECT_FALSE(output.contains("编程器 2 : Download Success!")) << output.toStdString();
  EXPECT_TRUE(output.contains("The download-only run ends with exit code 3: the download failed on programmer 2."))
      << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Hostilities, HostileUnitRunTest,
                         ::testing::Values(Hostility::ShortRefusal, Hostility::LongRefusal,
                                           Hostility::IdentityForBlock3Ack),
                         [](const ::testing::TestParamInfo<Hostility>& info) {
                           switch (info.param) {
                             case Hostility::ShortRefusal:
                               return std::string("ShortRefusal");
                             case Hostility::LongRefusal:
                               return std::string("LongRefusal");
                             case Hostility::IdentityForBlock3Ack:
                               return std::string("IdentityForBlock3Ack");
                           }
                           return std::string();
                         });

#else

TEST(HostileUnitRunTest, OneHostileUnitAmongHonestOnesLeavesNoResultFileAndEndsWith3) {
  GTEST_SKIP() << "Linux only: the hostile unit is played on a pseudo-terminal, and under Wine a COM port mapped to "
                  "one receives nothing; the in-process units' faults stand for it here";
}

#endif

}  // namespace
