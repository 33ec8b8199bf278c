// One moment of the emulated PC as the inspector shows it, copied out at a frame's retrace
// start, so that the inspector's view is a function of this alone.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/frame.h"
#include "platform/inspection.h"

struct InspectorSnapshot {
  uint64_t frame = 0;
  uint64_t timeNs = 0;
  std::string scene;
  uint32_t sceneIteration = 0;
  std::string mode;            // as the frame log names it
  uint16_t scannedStart = 0;   // the start address the frame was scanned from
  uint16_t lineCompare = 0;    // at the retrace start
  VgaRegistersView registers;
  std::vector<uint32_t> planes;   // 65536 plane offsets, plane p in bits 8p-8p+7
  std::vector<uint8_t> scanned;   // per plane offset, where the frame showed it (InspectScannedOffsets)
  std::array<uint8_t, 768> dac{};  // 6-bit components
  std::vector<uint16_t> keys;      // the BIOS key buffer, oldest first
  // What the program did during the frame; empty where activity was not recorded.
  std::vector<uint32_t> written;     // per plane offset, the planes' byte lanes written
  std::array<uint8_t, 256> dacChanged{};
  std::vector<uint8_t> beam;         // BeamMark bits per frame line

  uint8_t PlaneByte(unsigned plane, uint32_t offset) const {
    return static_cast<uint8_t>(planes[offset & 0xFFFF] >> 8 * (plane & 3));
  }
  bool Written(unsigned plane, uint32_t offset) const {
    return !written.empty() && (written[offset & 0xFFFF] >> 8 * (plane & 3) & 0xFF) != 0;
  }
};

// The machine as it stands at the retrace start that completed frame (from a host's OnFrame).
InspectorSnapshot TakeInspectorSnapshot(const Frame& frame);

// The snapshot as bytes, for another process of the same program, and back; nullopt for bytes
// that are not a whole snapshot.
std::vector<uint8_t> InspectorSnapshotBytes(const InspectorSnapshot& snapshot);
std::optional<InspectorSnapshot> InspectorSnapshotFromBytes(const uint8_t* bytes, size_t size);
