// The engine's public face: every entry point hands over to the engine's inside, which alone works the
// channels.
#include "operations/operations_engine.h"

#include <utility>

#include "operations/engine_core.h"

namespace tamselgp::operations {

// Every member below forwards to the single EngineCore made here. Copying is deleted and no move
// is declared, so `core_` stays non-null for the whole life of the engine.
OperationsEngine::OperationsEngine(link::RequestSources& sources, image::MemoryImages& images,
                                   ChannelReporter& reporter)
    : core_(std::make_unique<EngineCore>(sources, images, reporter)) {}

// The destructor is defined here, not in the header, because destroying a
// `std::unique_ptr<EngineCore>` needs the complete type, and only this file includes
// engine_core.h.
OperationsEngine::~OperationsEngine() = default;

const ChannelRecord& OperationsEngine::Channel(int index) const {
  // `*core_` is non-const even in a const method, so `std::as_const` is what selects EngineCore's
  // const `Channel` overload and keeps the record read-only on its way out.
  return std::as_const(*core_).Channel(index);
}

const chip::ChipDescriptor& OperationsEngine::Chip() const {
  return core_->Chip();
}

const model::ProgramSettings& OperationsEngine::Settings() const {
  return core_->Settings();
}

const image::ImageSums& OperationsEngine::Sums() const {
  return core_->Sums();
}

void OperationsEngine::UseFirmware(const link::FirmwareImage& firmware) {
  core_->UseFirmware(firmware);
}

// Returns the firmware given to `UseFirmware`; it is null until then, so callers check it before
// an upgrade.
const link::FirmwareImage* OperationsEngine::Firmware() const {
  return core_->Firmware();
}

void OperationsEngine::Subscribe(EngineObserver& observer) {
  core_->Subscribe(observer);
}

void OperationsEngine::Unsubscribe(EngineObserver& observer) {
  core_->Unsubscribe(observer);
}

void OperationsEngine::AttachPort(int channel, platform::SerialPort* port) {
  core_->AttachPort(channel, port);
}

bool OperationsEngine::OpenPort(int channel, const std::string& portName) {
  return core_->OpenPort(channel, portName);
}

void OperationsEngine::ClosePort(int channel) {
  core_->ClosePort(channel);
}

void OperationsEngine::CloseAllPorts() {
  core_->CloseAllPorts();
}

void OperationsEngine::NamePorts(const link::PortNames& names) {
  core_->NamePorts(names);
}

void OperationsEngine::SendRestart(int channel) {
  core_->SendRestart(channel);
}

void OperationsEngine::OnReceive(int channel, std::span<const std::uint8_t> bytes) {
  core_->OnReceive(channel, bytes);
}

void OperationsEngine::OnReceiveError(int channel) {
  core_->OnReceiveError(channel);
}

void OperationsEngine::OnHangUp(int channel) {
  core_->OnHangUp(channel);
}

void OperationsEngine::PrepareSearch(int channel, const std::string& portName) {
  core_->PrepareSearch(channel, portName);
}

void OperationsEngine::ClearPortRefusals() {
  core_->ClearPortRefusals();
}

void OperationsEngine::SendIdentifyRequest(int channel) {
  core_->SendIdentifyRequest(channel);
}

void OperationsEngine::ResetChannel(int channel, std::string_view reason) {
  core_->ResetChannel(channel, reason);
}

void OperationsEngine::ResetForRescan(int channel) {
  core_->ResetForRescan(channel);
}

void OperationsEngine::ResetAllChannels() {
  core_->ResetAllChannels();
}

// The starter is a plain function pointer that receives the EngineCore. Only code inside
// src/operations can name that type, so front-ends pass starters from operation_starters.h and
// never reach the core themselves.
void OperationsEngine::Start(std::span<const int> channels, ChannelStarter starter, StartRule rule) {
  core_->Start(channels, starter, rule);
}

bool OperationsEngine::AutoUpgradeSpent(int channel) const {
  return core_->AutoUpgradeSpent(channel);
}

void OperationsEngine::StartUpgrades(std::span<const int> channels) {
  core_->StartUpgrades(channels);
}

std::uint8_t OperationsEngine::DownloadOkCount() const {
  return core_->DownloadOkCount();
}

void OperationsEngine::ResetDownloadOkCount() {
  core_->ResetDownloadOkCount();
}

// Called once per 30 ms tick. It advances gauges, counts watchdogs down and tells passes whose
// quiet moment has run out.
void OperationsEngine::SupervisionTick() {
  core_->SupervisionTick();
}

void OperationsEngine::ConfirmPendingPasses() {
  core_->ConfirmPendingPasses();
}

// The outcome returned is failed with `cause`; the operation's course is left untouched.
OperationOutcome OperationsEngine::InterruptOperation(int channel, std::string_view cause) {
  return core_->InterruptOperation(channel, cause);
}

void OperationsEngine::PaneLine(std::string_view line) {
  core_->PaneLine(line);
}

bool OperationsEngine::ReadRunning() const {
  return core_->ReadRunning();
}

// True while a busy channel runs a Download, Auto or Program operation whose outcome has not yet
// been told.
bool OperationsEngine::SendingImages() const {
  return core_->SendingImages();
}

}  // namespace tamselgp::operations
