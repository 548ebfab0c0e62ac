// The field drawn into the canvas, row by row. The row kernel takes
// __restrict pointers so the compiler can keep the pixel loop vectorised.
#include "app/draw_field.h"

#include "framework/CCanvas.h"
#include "simulation/clones.h"
#include "simulation/field.h"

namespace {

TESSALOOM_CLONED void DrawRow(int y, const double* __restrict u,
                              const double* __restrict v) {
  for (int x = 0; x < sim::kCells; ++x)
    canvas.SetPixel(x, y, CellColor(u[x], v[x]));
}

}  // namespace

void DrawField() {
  for (int y = 0; y < sim::kCells; ++y)
    DrawRow(y, &sim::gridU[0][y + 1][1], &sim::gridV[0][y + 1][1]);
}
