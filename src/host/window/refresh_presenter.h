// The window's pictures on the host display's refreshes, for --present nearest and blend:
// the frames drawn are kept with their moments on the wall clock, and each refresh shows what
// the presentation model says of them (the frame on screen at its moment, or the frames of its
// interval mixed in linear light). A frame is kept once the refreshes before its moment have
// been shown, so that a refresh only ever shows frames already kept.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "host/common/picture_fit.h"
#include "host/common/presentation.h"
#include "host/window/host_refresh.h"
#include "host/window/window_painter.h"

class RefreshPresenter {
 public:
  // how: Nearest or Blend. For Nearest the frames are drawn on the canvas shown itself; for
  // Blend each is drawn elsewhere and kept, and a refresh's mix is composed on the canvas shown.
  RefreshPresenter(Presentation presentation, const HostRefresh& hostRefresh) : how(presentation), refresh(hostRefresh) {}

  bool KeepsPictures() const { return how == Presentation::Blend; }
  // Forgets the frames kept (after a pause, a seek, a canvas of another size): the next
  // frame kept is shown at the next refresh.
  void Restart();
  // The refreshes not yet composed that are due before a frame at momentNs may be kept: of
  // those already past nowNs, the last alone.
  std::vector<uint64_t> RefreshesBefore(uint64_t momentNs, uint64_t nowNs) const;
  // The refresh at refreshNs on out (the kept pictures' size; for Nearest, the canvas the
  // frames are drawn on): the area of out that differs from the refresh before.
  PictureRect Compose(uint64_t refreshNs, const Canvas& out);
  // The latest frame kept, alone, on out (as Compose): for a frame held, to be shown at once.
  PictureRect Flush(const Canvas& out);
  // A frame drawn, at its moment: changed is the area that differs from the frame before; for
  // Blend, pixels (width by height, rows pitch apart) are the whole frame, copied.
  void Keep(const uint32_t* pixels, int pictureWidth, int pictureHeight, int pitch, const PictureRect& changed,
            uint64_t momentNs);

 private:
  struct Kept {
    uint64_t number = 0;
    uint64_t momentNs = 0;
    PictureRect changed;
    std::shared_ptr<std::vector<uint32_t>> pixels;  // shared with the frame before where nothing changed
  };
  std::shared_ptr<std::vector<uint32_t>> FreeBuffer(size_t size);
  PictureRect ChangedSince(uint64_t number) const;
  void Mix(const std::vector<FrameShare>& shares, const PictureRect& area, const Canvas& out) const;

  Presentation how;
  const HostRefresh& refresh;
  std::deque<Kept> kept;
  uint64_t nextNumber = 0;
  int width = 0;
  int height = 0;
  bool composed = false;
  uint64_t composedAtNs = 0;           // the refresh composed last
  std::vector<FrameShare> lastShares;  // of that refresh, by frame number
  std::vector<std::shared_ptr<std::vector<uint32_t>>> spare;
};
