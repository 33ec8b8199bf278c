#include "host/common/inspector_snapshot.h"

#include <algorithm>

#include "platform/machine.h"

InspectorSnapshot TakeInspectorSnapshot(const Frame& frame) {
  InspectorSnapshot s;
  s.frame = frame.number;
  s.timeNs = frame.timeNs;
  s.scene = std::string(MachineScene());
  s.sceneIteration = MachineSceneFrame();
  s.mode = frame.mode;
  s.scannedStart = frame.startAddress;
  s.registers = InspectVgaRegisters();
  s.lineCompare = static_cast<uint16_t>(s.registers.lineCompare);
  const uint32_t* memory = InspectVideoMemory();
  s.planes.assign(memory, memory + 65536);
  s.scanned.resize(65536);
  InspectScannedOffsets(frame.startAddress, s.scanned.data());
  const uint8_t* dac = InspectDac();
  std::copy(dac, dac + 768, s.dac.begin());
  uint16_t keys[15];
  s.keys.assign(keys, keys + InspectKeyBuffer(keys));
  if (const VgaActivityFrame* activity = InspectLastActivity()) {
    s.written.assign(activity->written.begin(), activity->written.end());
    s.dacChanged = activity->dacChanged;
    s.beam.assign(activity->beam.begin(), activity->beam.begin() + activity->lines);
  }
  return s;
}
