// Graphics workloads run as a program in the 640x200 mode — many short
// lines, long lines, diagonals, circles, a full-screen PAINT, a DRAW figure
// and PUT sprites — each beside a plain C loop that sets the same pixels
// (the limit: one banked address and one read-modify-write a pixel, nothing
// else). The figures barely overlap, so the pixels lit are the pixels
// drawn. At the end the time per pixel of each and the ratio are printed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/direct_mode.h"
#include "core/interpreter.h"
#include "core/startup.h"
#include "platform/host_io.h"

namespace {

struct Workload {
  const char* name;
  const char* setup;      // line 10 of the program
  const char* statement;  // line 20: what draws
  bool clear_first;       // the screen is cleared before each run (PAINT)
};

const Workload kWorkloads[] = {
    {"short_lines", "REM", "FOR I%=0 TO 1999:LINE ((I% MOD 64)*10,(I%\\64)*6)-STEP(8,0),1:NEXT", false},
    {"long_lines", "REM", "FOR I%=0 TO 199:LINE (0,I%)-(639,I%),1:NEXT", false},
    {"diagonals", "REM", "FOR I%=0 TO 438 STEP 2:LINE (I%,0)-(I%+199,199),1:NEXT", false},
    {"circles", "REM", "FOR R%=2 TO 98 STEP 2:CIRCLE (320,100),R%,1,,,1:NEXT", false},
    {"paint", "REM", "PAINT (320,100),1", true},
    {"draw", "REM", "DRAW \"BM20,20 C1 R600 D160 L600 U160 TA30 R200 TA60 R100 TA0 BM20,20 F150 E30\"", false},
    {"put_sprites", "LINE (0,0)-(31,15),1,BF:DIM S%(40):GET (0,0)-(31,15),S%:LINE (0,0)-(31,15),0,BF",
     "FOR X%=0 TO 600 STEP 8:PUT (X%,100),S%,PSET:NEXT", false},
};

struct Session {
  std::unique_ptr<zz::platform::MemoryHostIo> host;
  std::unique_ptr<zz::Interpreter> in;
};

void Enter(zz::Interpreter& in, const std::string& line) {
  try {
    zz::core::EnterLine(in, line);
  } catch (const zz::ReturnToDirectMode&) {
  }
}

Session Start(const Workload& w) {
  Session s;
  s.host = std::make_unique<zz::platform::MemoryHostIo>("", true, false);
  s.in = std::make_unique<zz::Interpreter>(*s.host);
  zz::core::Startup(*s.in, {});
  Enter(*s.in, "KEY OFF:SCREEN 2");
  // As a program, so that the statements run as programs run (direct
  // statements are not compiled).
  Enter(*s.in, std::string("10 ") + w.setup);
  Enter(*s.in, std::string("20 ") + w.statement);
  return s;
}

uint8_t* Video(zz::Interpreter& in) { return in.memory.Window(0xB800); }

// The pixels a workload sets, found by running it once on a clear screen.
std::vector<std::pair<int, int>> PixelsOf(const Workload& w) {
  Session s = Start(w);
  std::memset(Video(*s.in), 0, 0x4000);
  Enter(*s.in, "RUN");
  std::vector<std::pair<int, int>> pixels;
  const uint8_t* v = Video(*s.in);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640; ++x)
      if (v[(y & 1) * 0x2000 + (y >> 1) * 80 + x / 8] & (0x80 >> (x % 8))) pixels.emplace_back(x, y);
  return pixels;
}

void PerPixel(benchmark::State& state, size_t pixels) {
  state.counters["per_pixel"] = benchmark::Counter(double(state.iterations()) * double(pixels),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["pixels"] = double(pixels);
}

void Interpreted(benchmark::State& state, const Workload* w) {
  Session s = Start(*w);
  size_t pixels = PixelsOf(*w).size();
  for (auto _ : state) {
    if (w->clear_first) {
      state.PauseTiming();
      std::memset(Video(*s.in), 0, 0x4000);
      state.ResumeTiming();
    }
    Enter(*s.in, "RUN");
    benchmark::ClobberMemory();
  }
  PerPixel(state, pixels);
}

// The limit: the same pixels set by a loop that knows them already.
void PlainLoop(benchmark::State& state, const Workload* w) {
  std::vector<std::pair<int, int>> pixels = PixelsOf(*w);
  std::vector<uint8_t> video(0x4000);
  for (auto _ : state) {
    uint8_t* v = video.data();
    for (auto [x, y] : pixels) v[(y & 1) * 0x2000 + (y >> 1) * 80 + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
    benchmark::DoNotOptimize(v);
    benchmark::ClobberMemory();
  }
  PerPixel(state, pixels.size());
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      auto it = r.counters.find("per_pixel");
      if (it != r.counters.end()) per_pixel_[r.benchmark_name()] = it->second.value;
    }
  }
  void PrintRatios() const {
    std::printf("\n%-12s %12s %12s %8s\n", "workload", "ns/pixel", "C loop ns", "ratio");
    for (const Workload& w : kWorkloads) {
      auto a = per_pixel_.find(std::string("interpreted/") + w.name);
      auto b = per_pixel_.find(std::string("plain_loop/") + w.name);
      if (a == per_pixel_.end() || b == per_pixel_.end()) continue;
      std::printf("%-12s %12.2f %12.2f %7.1fx\n", w.name, a->second * 1e9, b->second * 1e9, a->second / b->second);
    }
  }

 private:
  std::map<std::string, double> per_pixel_;
};

}  // namespace

int main(int argc, char** argv) {
  for (const Workload& w : kWorkloads) {
    benchmark::RegisterBenchmark((std::string("interpreted/") + w.name).c_str(), Interpreted, &w)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("plain_loop/") + w.name).c_str(), PlainLoop, &w)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
