/*
 * Gathers the machine's state at a frame into one InspectorSnapshot that owns its data, and turns
 * such a snapshot into a flat run of bytes and back. The writer and the reader must go through the
 * same fields in the same order, as the bytes carry no names or types. Values are stored as they
 * lie in memory, so both sides need the same type layouts and byte order.
 */
#include "host/common/inspector_snapshot.h"

#include <algorithm>
#include <cstring>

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
  // The call fills keys and returns how many it holds; it runs before assign reads the range.
  s.keys.assign(keys, keys + InspectKeyBuffer(keys));
  // Without any recorded activity, written and beam stay empty, which InspectorSnapshotFromBytes
  // accepts.
  if (const VgaActivityFrame* activity = InspectLastActivity()) {
    s.written.assign(activity->written.begin(), activity->written.end());
    s.dacChanged = activity->dacChanged;
    s.beam.assign(activity->beam.begin(), activity->beam.begin() + activity->lines);
  }
  return s;
}

namespace {

class ByteWriter {
 public:
  template <typename T>
  void Put(const T& value) {
    const auto* from = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), from, from + sizeof value);
  }
  // The element count goes first as 64 bits, then the elements: the scene "cube" takes 8 + 4
  // bytes.
  template <typename T>
  void PutSequence(const T& sequence) {
    Put(static_cast<uint64_t>(sequence.size()));
    const auto* from = reinterpret_cast<const uint8_t*>(sequence.data());
    bytes.insert(bytes.end(), from, from + sequence.size() * sizeof sequence[0]);
  }
  std::vector<uint8_t> bytes;
};

class ByteReader {
 public:
  ByteReader(const uint8_t* from, size_t size) : at(from), left(size) {}
  template <typename T>
  bool Get(T* value) {
    if (left < sizeof *value) return false;
    std::memcpy(value, at, sizeof *value);
    Skip(sizeof *value);
    return true;
  }
  template <typename T>
  bool GetSequence(T* sequence) {
    uint64_t count = 0;
    // Dividing what is left avoids the overflow that multiplying a huge count could cause, and the
    // test precedes resize so that a bad count allocates nothing. With 10 bytes left, at most 2
    // four-byte elements pass.
    if (!Get(&count) || count > left / sizeof (*sequence)[0]) return false;
    sequence->resize(count);
    if (count != 0) std::memcpy(sequence->data(), at, count * sizeof (*sequence)[0]);  // an empty one may have no data
    Skip(count * sizeof (*sequence)[0]);
    return true;
  }
  bool AtEnd() const { return left == 0; }

 private:
  void Skip(size_t n) {
    at += n;
    left -= n;
  }
  const uint8_t* at;
  size_t left;
};

}  // namespace

std::vector<uint8_t> InspectorSnapshotBytes(const InspectorSnapshot& s) {
  ByteWriter out;
  out.Put(s.frame);
  out.Put(s.timeNs);
  out.PutSequence(s.scene);
  out.Put(s.sceneIteration);
  out.PutSequence(s.mode);
  out.Put(s.scannedStart);
  out.Put(s.lineCompare);
  out.Put(s.registers);
  out.PutSequence(s.planes);
  out.PutSequence(s.scanned);
  out.Put(s.dac);
  out.PutSequence(s.keys);
  out.PutSequence(s.written);
  out.Put(s.dacChanged);
  out.PutSequence(s.beam);
  // bytes is a member of a local, which return would copy without the explicit move.
  return std::move(out.bytes);
}

std::optional<InspectorSnapshot> InspectorSnapshotFromBytes(const uint8_t* bytes, size_t size) {
  ByteReader in(bytes, size);
  InspectorSnapshot s;
  // The chain stops at the first field that does not fit, and AtEnd refuses bytes left over after
  // the last one.
  const bool whole = in.Get(&s.frame) && in.Get(&s.timeNs) && in.GetSequence(&s.scene) && in.Get(&s.sceneIteration) &&
                     in.GetSequence(&s.mode) && in.Get(&s.scannedStart) && in.Get(&s.lineCompare) &&
                     in.Get(&s.registers) && in.GetSequence(&s.planes) && in.GetSequence(&s.scanned) &&
                     in.Get(&s.dac) && in.GetSequence(&s.keys) && in.GetSequence(&s.written) &&
                     in.Get(&s.dacChanged) && in.GetSequence(&s.beam) && in.AtEnd();
  // The view reads the planes and marks at every offset.
  const bool viewable = s.planes.size() == 65536 && s.scanned.size() == 65536 && (s.written.empty() || s.written.size() == 65536);
  if (!whole || !viewable) return std::nullopt;
  return s;
}
