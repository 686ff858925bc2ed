#pragma once

// The starters of the operator's commands: each begins a command's first step on one channel. A front-end
// hands one to `OperationsEngine::Start`, which runs it on each channel its rule lets through; a starter
// takes the engine's inside, so nothing outside src/operations can run one by itself.

#include "operations/operations_engine.h"

namespace tamselgp::operations {

// Download (download_operations.cpp): the configuration, the images block by block, the restart.
void StartDownload(EngineCore& engine, int channel);

// Blank check, erase, program, verify and the automatic sequence (chip_operations.cpp).
void StartAutoProgram(EngineCore& engine, int channel);
void StartBlankCheck(EngineCore& engine, int channel);
void StartErase(EngineCore& engine, int channel);
void StartProgramMain(EngineCore& engine, int channel);
void StartProgramExt(EngineCore& engine, int channel);
void StartProgramDataFlash(EngineCore& engine, int channel);
void StartVerify(EngineCore& engine, int channel);
void StartExtVerify(EngineCore& engine, int channel);
void StartDataVerify(EngineCore& engine, int channel);

// Reads of the three areas into their images (read_operations.cpp).
void StartReadMain(EngineCore& engine, int channel);
void StartReadExt(EngineCore& engine, int channel);
void StartReadDataFlash(EngineCore& engine, int channel);

// The chip's checksums (checksum_operations.cpp).
void StartReadChecksum(EngineCore& engine, int channel);

// Option and configuration transfer (option_operations.cpp).
void StartOptionWrite(EngineCore& engine, int channel);
void StartOptionRead(EngineCore& engine, int channel);

}  // namespace tamselgp::operations
