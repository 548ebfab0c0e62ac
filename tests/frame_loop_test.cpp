// The frame loop, run in-process through main() itself (renamed for this
// binary) with the headless SDL driver. The SDL seam records every uploaded
// picture and posts the quit request at a chosen moment.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/draw_field.h"
#include "framework/CCanvas.h"
#include "framework/CInput.h"
#include "simulation/field.h"
#include "simulation/float_mode.h"
#include "support/saved_environment.h"
#include "support/saved_state.h"
#include "support/sdl_spy.h"

int TessaloomMain(int argc, char* argv[]);

namespace {

void PostQuit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

Uint8 Red(Uint32 p) { return static_cast<Uint8>(p >> 16); }
Uint8 Green(Uint32 p) { return static_cast<Uint8>(p >> 8); }
Uint8 Blue(Uint32 p) { return static_cast<Uint8>(p); }

class FrameLoopTest : public testing::Test {
 protected:
  // main sets the thread's float mode and the state of everything it uses.
  FloatModeScope mode_;
  SavedSimulation simulation_;
  Saved<CCanvas> canvas_{canvas};
  Saved<CInput> input_{input};
  SavedEnvironment environment_{"SDL_VIDEODRIVER", "SDL_RENDER_DRIVER"};

  void SetUp() override {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_setenv("SDL_RENDER_DRIVER", "software", 1);
    spy::Reset();
    spy::settings.recordUploads = true;
    input = CInput();
    sim::current = 0;
  }
  void TearDown() override { spy::Reset(); }

  // Runs the program until the poll of pass `quitPass` sees a quit request.
  int RunPasses(int quitPass) {
    spy::settings.afterRenderPresent = [quitPass] {
      if (spy::counts.renderPresent == quitPass) PostQuit();
    };
    char name[] = "tessaloom";
    char* argv[] = {name, nullptr};
    return TessaloomMain(1, argv);
  }
};

TEST_F(FrameLoopTest, EachPictureIsShownInTwoPassesFromBufferZero) {
  ASSERT_EQ(RunPasses(4), 0);
  ASSERT_EQ(spy::uploads.size(), 4u);
  EXPECT_EQ(spy::counts.renderPresent, 4);
  EXPECT_EQ(spy::uploads[0], spy::uploads[1]);
  EXPECT_EQ(spy::uploads[2], spy::uploads[3]);
  EXPECT_NE(spy::uploads[1], spy::uploads[2]);

  // Pass 1 is the initial pattern: opaque red with seeds of V = 0.6.
  const std::vector<Uint32>& first = spy::uploads[0];
  int seeded = 0;
  for (Uint32 p : first) {
    ASSERT_TRUE(p == 0xFFFF0000u || p == 0xFFFF0099u) << std::hex << p;
    seeded += p == 0xFFFF0099u;
  }
  // However the squares of this start second overlap, their union holds at
  // least one whole square of side 10.
  EXPECT_GE(seeded, 10 * 10);

  // A pixel whose 5 x 5 neighbourhood is all seed shows the state after two
  // steps in pass 3: red 23, blue 107 (363 wrapped).
  bool found = false;
  for (int y = 2; y < 398 && !found; ++y)
    for (int x = 2; x < 398 && !found; ++x) {
      bool deep = true;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
          deep = deep && first[(y + dy) * 400 + x + dx] == 0xFFFF0099u;
      if (!deep) continue;
      found = true;
      const Uint32 p = spy::uploads[2][y * 400 + x];
      EXPECT_EQ(Red(p), 23);
      EXPECT_EQ(Green(p), 0);
      EXPECT_EQ(Blue(p), 107);
    }
  EXPECT_TRUE(found);
}

TEST_F(FrameLoopTest, QuitWaitingBeforeTheFirstPassStillGivesOneFullPass) {
  spy::settings.afterCreateTexture = PostQuit;
  char name[] = "tessaloom";
  char* argv[] = {name, nullptr};
  ASSERT_EQ(TessaloomMain(1, argv), 0);
  EXPECT_EQ(spy::uploads.size(), 1u);
  EXPECT_EQ(spy::counts.renderPresent, 1);
  EXPECT_EQ(sim::current, 1) << "the pass's step ran";
}

TEST_F(FrameLoopTest, PassThatSeesTheQuitStillStepsAndNothingMoreIsDrawn) {
  for (int quitPass : {1, 2, 3}) {
    spy::Reset();
    spy::settings.recordUploads = true;
    input = CInput();
    sim::current = 0;
    ASSERT_EQ(RunPasses(quitPass), 0);
    EXPECT_EQ(static_cast<int>(spy::uploads.size()), quitPass);
    EXPECT_EQ(spy::counts.renderPresent, quitPass);
    EXPECT_EQ(spy::counts.renderCopy, quitPass);
    EXPECT_EQ(sim::current, quitPass % 2) << "one step per pass";
    EXPECT_EQ(spy::counts.destroyTexture, 1) << "the canvas was released";
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  }
}

TEST_F(FrameLoopTest, PixelXYShowsCellYPlusOneXPlusOneOfBufferZero) {
  // After one pass buffer 0 still holds the picture that pass showed.
  ASSERT_EQ(RunPasses(1), 0);
  ASSERT_EQ(spy::uploads.size(), 1u);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x)
      ASSERT_EQ(
          spy::uploads[0][y * 400 + x],
          CellColor(sim::gridU[0][y + 1][x + 1], sim::gridV[0][y + 1][x + 1])
              .value())
          << x << "," << y;
}

}  // namespace
