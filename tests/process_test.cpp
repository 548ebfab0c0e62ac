// The real program, headless (SDL's dummy video driver with the software
// renderer), run for many frames with a preloaded probe that sends the close
// request and samples resident memory: it ends cleanly, its memory stays
// flat, and valgrind's memcheck finds nothing in it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "support/clean_exit.h"
#include "support/memcheck.h"

namespace {

std::string TempPath(const std::string& stem) {
  return testing::TempDir() + "tessaloom-" + stem + "." +
         std::to_string(getpid());
}

std::vector<std::string> HeadlessEnv(long closeAfter) {
  return {"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software",
          "LD_PRELOAD=" FRAME_PROBE,
          "PROBE_CLOSE_AFTER=" + std::to_string(closeAfter),
          // The preloaded probe comes before a sanitizer's runtime.
          "ASAN_OPTIONS=verify_asan_link_order=0:halt_on_error=1"};
}

// "frame resident-kib" pairs written by the probe.
std::vector<std::pair<long, long>> ReadSamples(const std::string& path) {
  std::vector<std::pair<long, long>> samples;
  std::ifstream in(path);
  long frame, kib;
  while (in >> frame >> kib) samples.emplace_back(frame, kib);
  return samples;
}

constexpr long kLongRunFrames = 20000;
constexpr long kSampleEvery = 500;
constexpr long kWarmUpFrames = 1000;
// Memory may move by allocator noise, never by a per-frame leak: even 16
// bytes a frame would add over 300 KiB in this run.
constexpr long kToleranceKib = 256;

TEST(HeadlessRun, TwentyThousandFramesInFlatMemoryThenACleanClose) {
  const std::string log = TempPath("rss");
  std::vector<std::string> env = HeadlessEnv(kLongRunFrames);
  env.push_back("PROBE_RSS_EVERY=" + std::to_string(kSampleEvery));
  env.push_back("PROBE_RSS_LOG=" + log);
  const ChildResult result = RunChild(Built({TESSALOOM_EXE}), env, 600000);
  const auto samples = ReadSamples(log);
  std::remove(log.c_str());

  ExpectCleanExit(result);
  ASSERT_EQ(samples.size(), static_cast<size_t>(kLongRunFrames / kSampleEvery));
  EXPECT_EQ(samples.back().first, kLongRunFrames);

  long baseline = -1, highest = 0;
  for (const auto& [frame, kib] : samples) {
    ASSERT_GT(kib, 0);
    if (frame < kWarmUpFrames) continue;
    if (baseline < 0) baseline = kib;
    highest = std::max(highest, kib);
  }
  std::cout << "resident: " << samples.front().second << " KiB at frame "
            << samples.front().first << ", " << baseline << " KiB at frame "
            << kWarmUpFrames << ", highest after it " << highest << " KiB, "
            << samples.back().second << " KiB at frame " << samples.back().first
            << "\n";
  EXPECT_LE(highest - baseline, kToleranceKib);
}

TEST(HeadlessRun, UnderMemcheckHundredsOfFramesWithNoErrorAndNoLeakOfOurs) {
  const std::string unavailable = MemcheckUnavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  const MemcheckResult result =
      RunMemcheck({TESSALOOM_EXE}, HeadlessEnv(300), 600000);
  ExpectCleanExit(result.child, result.report);
  EXPECT_EQ(result.ours, "") << result.report;
  std::cout << MemcheckSummary(result);
}

}  // namespace
