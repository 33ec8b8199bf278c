/*
 * Draws rows of a fixed-size canvas from an indexed raster, enlarging the active area by whole
 * factors and filling the rest with the border colour. LosslessPlace gives the centred rectangle,
 * and DrawLosslessRows works out each row's raster line, looks up its colours and widens them. A
 * row depends only on its own number, so any range of rows can be drawn alone.
 */
#include "host/video/lossless_canvas.h"

#include <algorithm>
#include <vector>

#include "host/common/whole_factor_rows.h"

namespace {

// 320 into 720 gives 2 and 400 into 480 gives 1; a source larger than the canvas also gives 1 and
// is cut off by the caller.
int WholeFactor(int canvas, int source) { return std::max(1, canvas / std::max(1, source)); }

// A raster column outside the active area, which shows the overscan colour; -1 if none does.
int BorderColumn(const PictureView& raster, const PictureRect& active) {
  if (active.x > 0) return 0;
  return active.x + active.width < raster.width ? raster.width - 1 : -1;
}

}  // namespace

PictureRect LosslessPlace(int activeWidth, int activeHeight) {
  const int width = std::min(kLosslessWidth, activeWidth * WholeFactor(kLosslessWidth, activeWidth));
  // An active area of 320 x 400 becomes 640 x 400, placed at 40, 40.
  const int height = std::min(kLosslessHeight, activeHeight * WholeFactor(kLosslessHeight, activeHeight));
  return PictureRect{(kLosslessWidth - width) / 2, (kLosslessHeight - height) / 2, width, height};
}

void DrawLosslessRows(const PictureView& raster, const PictureRect& active, uint32_t* canvas, int first, int last) {
  const PictureRect place = LosslessPlace(active.width, active.height);
  const int across = WholeFactor(kLosslessWidth, active.width);
  const int down = WholeFactor(kLosslessHeight, active.height);
  const int border = BorderColumn(raster, active);
  // Stops at the canvas, the raster's right edge and the active width, whichever comes first, so
  // no row is read past its end.
  const int shown = std::clamp(std::min(place.width / across, raster.width - active.x), 0, active.width);
  std::vector<uint32_t> looked(static_cast<size_t>(std::max(shown, 1)));
  for (int y = first; y < last; ++y) {
    const int offset = y - place.y;
    // Plain division rounds towards zero, so negative offsets are shifted to round down: with down
    // at 2, offsets -1 and -2 give line -1, and -3 gives -2.
    const int fromLine = offset >= 0 ? offset / down : (offset - down + 1) / down;
    // Canvas rows beyond the raster's top or bottom take the colours of its nearest line.
    const int line = std::clamp(active.y + fromLine, 0, raster.height - 1);
    const uint32_t* colours = raster.RowColours(line);
    const uint32_t borderColour = border < 0 ? 0 : colours[raster.Row(line)[border]];
    uint32_t* out = canvas + static_cast<size_t>(y) * kLosslessWidth;
    if (offset < 0 || offset >= place.height) {
      std::fill(out, out + kLosslessWidth, borderColour);
      continue;
    }
    std::fill(out, out + place.x, borderColour);
    LookUpColours(raster.Row(line) + active.x, colours, shown, looked.data());
    WidenRow(looked.data(), shown, across, out + place.x);
    // Starts where the drawn pixels end, not where the place ends, so a shortened row is filled up
    // too.
    std::fill(out + place.x + shown * across, out + kLosslessWidth, borderColour);
  }
  FinishRows();
}
