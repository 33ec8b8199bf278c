// What the program did to the VGA during each frame, kept for a host's inspector: the video
// memory bytes it wrote, the DAC entries it changed, and for each scan line whether it wrote
// video memory, the DAC or the CRTC, or sat polling Input Status while the beam was on it.
// Nothing here changes the machine's state or charges time; while no host watches, each hook
// is one test of a null pointer.
#pragma once

#include <array>
#include <cstdint>

// Marks of the beam strip, one set per frame line.
enum BeamMark : uint8_t {
  kBeamVideoWrite = 1,
  kBeamDacWrite = 2,
  kBeamCrtcWrite = 4,
  kBeamStatusWait = 8,
};

// Frame lines the strip holds: more than any vertical total the registers can give.
inline constexpr unsigned kBeamLines = 2048;

// One period from a start of vertical retrace to the next.
struct VgaActivityFrame {
  std::array<uint32_t, 65536> written{};  // per plane offset, the byte lanes (planes) written
  std::array<uint8_t, 256> dacChanged{};  // 1 where an entry took another colour
  std::array<uint8_t, kBeamLines> beam{};  // BeamMark bits by frame line (0: first displayed line)
  unsigned lines = 0;  // the vertical total the period ended with
};

struct VgaActivityRecorder {
  VgaActivityFrame current;
  VgaActivityFrame last;
  uint32_t writtenLow = UINT32_MAX;  // plane offsets written in current, to clear just those
  uint32_t writtenHigh = 0;
  // The line the beam was on at the last event, for the span of virtual time it lasts.
  uint64_t lineFromNs = 1;
  uint64_t lineUntilNs = 0;
  unsigned line = 0;
};
extern VgaActivityRecorder* VgaActivity;

// The hooks' slow halves, taken only while a host watches.
void VgaActivityNoteStore(uint32_t low, uint32_t high, uint32_t lanes);
void VgaActivityNoteDac(unsigned entry, const uint8_t* rgb);
void VgaActivityNoteCrtc();
void VgaActivityNoteWait(uint64_t fromNs, uint64_t untilNs);
void VgaActivityNoteFrameEnd();

// Plane offsets low to high were written in the byte lanes lanes.
inline void VgaActivityStore(uint32_t low, uint32_t high, uint32_t lanes) {
  if (VgaActivity != nullptr) [[unlikely]] VgaActivityNoteStore(low, high, lanes);
}
// DAC entry is about to take the components rgb (before they are cut to 6 bits).
inline void VgaActivityDac(unsigned entry, const uint8_t* rgb) {
  if (VgaActivity != nullptr) [[unlikely]] VgaActivityNoteDac(entry, rgb);
}
inline void VgaActivityCrtc() {
  if (VgaActivity != nullptr) [[unlikely]] VgaActivityNoteCrtc();
}
// The program polled Input Status from fromNs to untilNs (untilNs not included).
inline void VgaActivityWait(uint64_t fromNs, uint64_t untilNs) {
  if (VgaActivity != nullptr) [[unlikely]] VgaActivityNoteWait(fromNs, untilNs);
}
// At the start of vertical retrace, before the host gets the frame.
inline void VgaActivityFrameEnd() {
  if (VgaActivity != nullptr) [[unlikely]] VgaActivityNoteFrameEnd();
}
// The display timing was re-anchored: lines lie elsewhere in time from now on.
inline void VgaActivityRetimed() {
  if (VgaActivity != nullptr) [[unlikely]] VgaActivity->lineUntilNs = 0;
}
