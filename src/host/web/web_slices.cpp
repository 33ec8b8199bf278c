#include "host/web/web_slices.h"

#include <emscripten.h>

namespace {

constexpr double kSliceMs = 12;
double SliceStartMs = 0;

// The page may leave the program suspended here for good: a run that a seek let go of.
EM_ASYNC_JS(void, PageYield, (), { await Module.unchainedPage.yieldTurn(); });

}  // namespace

bool YieldAfterSlice() {
  if (emscripten_get_now() - SliceStartMs < kSliceMs) return false;
  PageYield();
  SliceStartMs = emscripten_get_now();
  return true;
}
