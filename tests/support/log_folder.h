#pragma once

// On Windows the log folder is on the drive root of the program's folder (C:\RuzodiLogS; log::LogFolder),
// so every test's program folder shares one: a test that looks into the log folder of its own program
// folder runs on Linux only, where that folder is the program folder's own. LogFolder's own test covers
// both forms on every platform.
#include <gtest/gtest.h>

#ifdef _WIN32
#define TAMSELGP_LINUX_ONLY_LOG_FOLDER() \
  GTEST_SKIP() << "Linux only: on Windows the log folder is C:\\RuzodiLogS, shared by every test"
#else
#define TAMSELGP_LINUX_ONLY_LOG_FOLDER() static_cast<void>(0)
#endif
