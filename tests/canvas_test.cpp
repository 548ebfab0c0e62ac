// CColor's layout and the canvas, against the real SDL2 with the dummy
// video driver and the software renderer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "framework/CCanvas.h"
#include "support/saved_environment.h"
#include "support/saved_state.h"
#include "support/sdl_spy.h"

namespace {

// An int the compiler cannot fold, as a caller's wider value would be.
int Wide(int value) {
  // The volatile store and load happen at run time, so the constructor gets a plain int with bits
  // above the low 8 still set.
  static volatile int sink;
  sink = value;
  return sink;
}

TEST(CColor, BytesAreBlueGreenRedAlphaInMemory) {
  struct Case {
    CColor color;
    // Memory order, lowest address first; packed holds the same colour with alpha in the top byte,
    // so 0x78123456 lies as 56 34 12 78.
    Uint8 bytes[4];
    Uint32 packed;
  };
  // In the last case 263 keeps 7, 512 keeps 0 and -1 keeps 255, which packs to 0xFF0700FF.
  const Case cases[] = {
      {CColor(), {0, 0, 0, 255}, 0xFF000000u},
      {CColor(255, 0, 0, 255), {0, 0, 255, 255}, 0xFFFF0000u},
      {CColor(0x12, 0x34, 0x56, 0x78), {0x56, 0x34, 0x12, 0x78}, 0x78123456u},
      {CColor(0x78123456u), {0x56, 0x34, 0x12, 0x78}, 0x78123456u},
      // Wider integers keep their low 8 bits.
      {CColor(Wide(256 + 7), Wide(512), Wide(-1), 255),
       {255, 0, 7, 255},
       0xFF0700FFu},
  };
  for (const Case& c : cases) {
    Uint8 bytes[4];
    // Copying the raw object checks the layout itself; a constructor and value() that shared a
    // wrong order would still agree with each other.
    std::memcpy(bytes, &c.color, 4);
    // Vectors compare element by element, where bare arrays would compare as pointers.
    EXPECT_EQ(std::vector<Uint8>(bytes, bytes + 4),
              std::vector<Uint8>(c.bytes, c.bytes + 4));
    EXPECT_EQ(c.color.value(), c.packed);
  }
}

class CanvasTest : public testing::Test {
 protected:
  // Width and height differ so that swapped axes or a wrong row length give a wrong index.
  static constexpr int kW = 8;
  static constexpr int kH = 6;

  // Both members are built before SetUp changes the environment and the global canvas, and are
  // destroyed after TearDown, in reverse order.
  SavedEnvironment environment_{"SDL_VIDEODRIVER", "SDL_RENDER_DRIVER"};
  Saved<CCanvas> canvas_{canvas};

  void SetUp() override {
    // Both drivers must be chosen before Init, since SDL reads these variables when it starts
    // video and creates the renderer. The 1 overwrites a value already set.
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_setenv("SDL_RENDER_DRIVER", "software", 1);
    // Counting starts before Init, so a count of zero in a test covers Init's calls as well.
    spy::Reset();
    canvas.Init("test", kW, kH);
  }
  void TearDown() override {
    if (!released_) canvas.Release();
    spy::Reset();
  }
  // Tests end the canvas through this method so that TearDown does not release it again.
  void Release() {
    canvas.Release();
    released_ = true;
  }
  // What the window shows, as packed ARGB8888 values.
  std::vector<Uint32> ReadBack() {
    std::vector<Uint32> shown(kW * kH);
    // The pitch of kW * 4 bytes leaves no padding, so pixel (x, y) lands at x + y * kW. EXPECT is
    // needed here because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(
        SDL_RenderReadPixels(canvas.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                             shown.data(), kW * 4),
        0)
        << SDL_GetError();
    return shown;
  }
  // The pixels written since the buffer was zeroed, in order of position.
  std::set<std::pair<int, int>> Written() {
    // Relies on a nonzero drawing colour, and a set hides a pixel written twice.
    std::set<std::pair<int, int>> points;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (canvas.GetPixel(x, y).value() != 0) points.insert({x, y});
    return points;
  }
  bool released_ = false;
};

TEST_F(CanvasTest, FreshBufferReadsAsPackedZero) {
  canvas.CreateBuffer();
  EXPECT_EQ(spy::counts.createTexture, 1);
  // Packed zero is not the default colour, which is opaque black, 0xFF000000.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ASSERT_EQ(canvas.GetPixel(x, y).value(), 0u);
}

TEST_F(CanvasTest, PixelsAreRowMajor) {
  canvas.CreateBuffer();
  EXPECT_EQ(canvas.Index(3, 2), 3 + 2 * kW);
  canvas.SetPixel(3, 2, CColor(0xFF102030u));
  // Reading the array directly pins the layout at element 3 + 2 * 8 = 19; GetPixel alone would
  // accept any consistent mapping.
  EXPECT_EQ(canvas.pixels[3 + 2 * kW].value(), 0xFF102030u);
  EXPECT_EQ(canvas.GetPixel(3, 2).value(), 0xFF102030u);
}

TEST_F(CanvasTest, ClearWithBufferChangesOnlyTheBuffer) {
  canvas.CreateBuffer();
  canvas.Clear(CColor(0, 0, 255, 255));
  EXPECT_EQ(spy::counts.setRenderDrawColor, 0);
  EXPECT_EQ(spy::counts.renderClear, 0);
  for (int i = 0; i < kW * kH; ++i)
    ASSERT_EQ(canvas.pixels[i].value(), 0xFF0000FFu);
}

TEST_F(CanvasTest, ClearWithoutBufferClearsTheRenderTarget) {
  canvas.Clear(CColor(10, 20, 30, 255));
  for (Uint32 shown : ReadBack()) ASSERT_EQ(shown, 0xFF0A141Eu);
  Uint8 r, g, b, a;
  // Clear leaves its colour behind as the renderer's draw colour.
  SDL_GetRenderDrawColor(canvas.renderer, &r, &g, &b, &a);
  EXPECT_EQ((std::vector<int>{r, g, b, a}),
            (std::vector<int>{10, 20, 30, 255}));
}

TEST_F(CanvasTest, PresentUploadsTheBufferAsItLies) {
  canvas.CreateBuffer();
  // Red reaches 210 and green 200, so nothing wraps and all 48 pixels differ; a shifted or
  // transposed upload cannot match.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      canvas.SetPixel(x, y, CColor(x * 30, y * 40, 200, 255));
  canvas.Present();
  EXPECT_EQ(spy::counts.updateTexture, 1);
  EXPECT_EQ(spy::counts.renderCopy, 1);
  EXPECT_EQ(spy::counts.renderPresent, 1);
  const std::vector<Uint32> shown = ReadBack();
  for (int i = 0; i < kW * kH; ++i)
    ASSERT_EQ(shown[i], canvas.pixels[i].value()) << i;
}

TEST_F(CanvasTest, PresentWithoutBufferOnlyPresents) {
  canvas.Present();
  EXPECT_EQ(spy::counts.updateTexture, 0);
  EXPECT_EQ(spy::counts.renderCopy, 0);
  EXPECT_EQ(spy::counts.renderPresent, 1);
}

TEST_F(CanvasTest, RecreatedRendererShowsTheKeptBuffer) {
  canvas.CreateBuffer();
  // The blue byte runs from 0 to 47, giving each pixel its own opaque colour.
  for (int i = 0; i < kW * kH; ++i) canvas.pixels[i] = CColor(0xFF000000u + i);
  const CColor* buffer = canvas.pixels;
  canvas.RecreateRenderer();
  EXPECT_EQ(canvas.pixels, buffer);
  EXPECT_EQ(SDL_GetRenderer(canvas.window), canvas.renderer);
  // A texture belongs to the renderer that made it, so the old one goes and a second is created,
  // while the pixel array stays at the same address.
  EXPECT_EQ(spy::counts.destroyTexture, 1);
  EXPECT_EQ(spy::counts.createTexture, 2);
  canvas.Present();
  const std::vector<Uint32> shown = ReadBack();
  for (int i = 0; i < kW * kH; ++i) ASSERT_EQ(shown[i], 0xFF000000u + i) << i;
}

TEST_F(CanvasTest, RecreatedRendererWithoutBufferMakesNoTexture) {
  canvas.RecreateRenderer();
  EXPECT_EQ(SDL_GetRenderer(canvas.window), canvas.renderer);
  EXPECT_EQ(spy::counts.createTexture, 0);
  EXPECT_EQ(spy::counts.destroyTexture, 0);
}

TEST_F(CanvasTest, DrawLineFollowsBresenhamWithItsTieRule) {
  using Points = std::set<std::pair<int, int>>;
  struct Case {
    int x0, y0, x1, y1;
    Points expected;
  };
  // A tie goes to the pixel nearer the line's end. From (0,0) to (4,1) the height at x = 2 is 0.5
  // and becomes 1; drawn backwards it becomes 0, so the two directions differ. A line whose ends
  // coincide draws nothing.
  const Case cases[] = {
      {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
      {4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 0}, {1, 0}, {0, 0}}},
      {0, 0, 1, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {1, 2, 5, 2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}},
      {5, 2, 1, 2, {{5, 2}, {4, 2}, {3, 2}, {2, 2}, {1, 2}}},
      {3, 0, 3, 4, {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}}},
      {3, 4, 3, 0, {{3, 4}, {3, 3}, {3, 2}, {3, 1}, {3, 0}}},
      {7,
       5,
       0,
       0,
       {{7, 5}, {6, 4}, {5, 4}, {4, 3}, {3, 2}, {2, 1}, {1, 1}, {0, 0}}},
      {2, 2, 2, 2, {}},
  };
  canvas.CreateBuffer();
  for (const Case& c : cases) {
    // Written counts any nonzero pixel, so each case must start from a zeroed buffer.
    std::memset(static_cast<void*>(canvas.pixels), 0, kW * kH * 4);
    canvas.DrawLine(c.x0, c.y0, c.x1, c.y1, CColor(0xFFFFFFFFu));
    EXPECT_EQ(Written(), c.expected)
        << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
  }
}

TEST_F(CanvasTest, ReleaseWithBufferDestroysTheTexture) {
  canvas.CreateBuffer();
  Release();
  EXPECT_EQ(spy::counts.destroyTexture, 1);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST_F(CanvasTest, ReleaseWithoutBufferMakesNoTextureCall) {
  Release();
  EXPECT_EQ(spy::counts.destroyTexture, 0);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST_F(CanvasTest, ReleaseLeavesNoPointerToWhatItDestroyed) {
  // The buffered pass comes first, so the second pass would show any buffer state that outlived
  // the release.
  for (const bool buffer : {true, false}) {
    if (buffer) canvas.CreateBuffer();
    Release();
    EXPECT_EQ(canvas.pixels, nullptr) << "buffer " << buffer;
    EXPECT_EQ(canvas.texture, nullptr) << "buffer " << buffer;
    EXPECT_EQ(canvas.renderer, nullptr) << "buffer " << buffer;
    EXPECT_EQ(canvas.window, nullptr) << "buffer " << buffer;
    // A second Release frees nothing twice (the sanitizers would see a
    // second delete) and destroys no texture.
    canvas.Release();
    EXPECT_EQ(spy::counts.destroyTexture, buffer ? 1 : 0);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    // Initialised again, the canvas has no buffer until it asks for one.
    spy::Reset();
    canvas.Init("again", kW, kH);
    // Init has made the canvas live again, so TearDown must release it after the last pass.
    released_ = false;
    canvas.Present();
    EXPECT_EQ(spy::counts.updateTexture, 0) << "buffer " << buffer;
    EXPECT_EQ(spy::counts.renderPresent, 1) << "buffer " << buffer;
  }
}

}  // namespace
