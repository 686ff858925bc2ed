// Showing a whole main area in the "Program Flash" grid: a new window over the image, the Qt model
// reset and the visible rows painted. The grid is virtual, so an 8 MiB area (524,288 rows) should
// cost what a 16 KiB one does.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QTableView>
#include <cstdlib>

#include "image/memory_images.h"
#include "ui/hex_view_model.h"

namespace {

void BM_MainViewRefresh(benchmark::State& state) {
  const auto areaBytes = static_cast<std::uint32_t>(state.range(0) * 1024);
  tamselgp::image::MemoryImages images;
  tamselgp::image::HexViewWindow window;  // where the main window keeps the view's window
  QTableView view;
  tamselgp::ui::HexViewModel model(images.MainFlashImage, window, &view);
  view.setModel(&model);
  view.resize(900, 400);
  view.show();
  for (auto _ : state) {
    // A new window over the image, told to the Qt model as the main window tells it.
    window = tamselgp::image::MakeHexViewWindow(images.MainFlashImage.size(), 0, 0, 0, areaBytes - 1);
    model.Reset();
    QApplication::processEvents();
    benchmark::DoNotOptimize(view.viewport()->grab());  // paints the visible rows
  }
  state.counters["rows"] = static_cast<double>(model.rowCount());
}
BENCHMARK(BM_MainViewRefresh)->Arg(16)->Arg(256)->Arg(8192)->Unit(benchmark::kMillisecond);

}  // namespace

// The application lives in main, not in a static: a static QApplication is destroyed after Qt's own
// statics at exit, and that crashes.
int main(int argc, char* argv[]) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
