/*
 * Each key, shot and output boundary has a Pending record, and the calls made as the show runs
 * turn its When into something a frame or a key press can act on. Keys are handed to the keyboard
 * as soon as their time is known, even if it lies ahead. Shots, begin and end instead get a
 * deadline (atNs) or a flag (armed) and wait for a frame that satisfies ShotDue. done marks an
 * entry as spent, so nothing fires twice, and Unreached lists what is left. keyMoments runs
 * parallel to keys and shotMoments to shots, index by index.
 */
#include "host/cli/schedule.h"

#include <algorithm>

#include "platform/keyboard_controller.h"
#include "platform/machine.h"

namespace {

// Shift goes down with the key and comes up just after it, as fingers do.
constexpr uint64_t kShiftLagNs = 1000;

}  // namespace

// begin and end are visited even when unset; they start out done, so no frame is ever due for
// them.
template <typename Visit>
void Schedule::ForEachFrameMoment(Visit visit) {
  for (Pending& p : shotMoments) visit(p);
  visit(begin);
  visit(end);
}

Schedule::Schedule(std::vector<KeyScriptEntry> keyEntries, std::vector<ShotRequest> shotRequests)
    : keys(std::move(keyEntries)), shots(std::move(shotRequests)) {
  for (const KeyScriptEntry& k : keys) keyMoments.push_back({k.when});
  for (const ShotRequest& s : shots) shotMoments.push_back({s.when});
}

void Schedule::Press(const KeyScriptEntry& key, uint64_t atNs) {
  if (key.shift) KeyboardPressKey(atNs, atNs + key.holdNs + kShiftLagNs, LeftShiftKey);
  KeyboardPressKey(atNs, atNs + key.holdNs, key.key);
}

void Schedule::PowerOn() {
  for (size_t i = 0; i < keys.size(); ++i) {
    Pending& p = keyMoments[i];
    const KeyScriptEntry& key = keys[i];
    // A press is the key's code and its release the same code with bit 7 set: 0x1E, then 0x9E. An
    // extended key has 0xE0 before both, and Shift encloses the whole sequence.
    if (p.when.kind == When::Kind::BeforeStart) {
      if (key.shift) TypeAheadScanCode(LeftShiftKey.code);
      if (key.key.extended) TypeAheadScanCode(0xE0);
      TypeAheadScanCode(key.key.code);
      if (key.key.extended) TypeAheadScanCode(0xE0);
      TypeAheadScanCode(static_cast<uint8_t>(key.key.code | 0x80));
      if (key.shift) TypeAheadScanCode(LeftShiftKey.code | 0x80);
      p.done = true;
    } else if (p.when.kind == When::Kind::Time) {
      Press(key, p.when.ns);
      p.done = true;
    }
  }
  ForEachFrameMoment([](Pending& p) {
    if (p.when.kind == When::Kind::Time) p.atNs = p.when.ns;
  });
}

void Schedule::AddKey(KeyScriptEntry key) {
  // The moment is copied before key is moved from; both lists grow together to keep their indices
  // matched.
  keyMoments.push_back({key.when});
  keys.push_back(std::move(key));
}

void Schedule::SceneStarted(std::string_view name, uint64_t nowNs) {
  scene.assign(name);
  for (size_t i = 0; i < keys.size(); ++i) {
    Pending& p = keyMoments[i];
    if (p.done || p.when.kind != When::Kind::SceneTime || p.when.scene != name) continue;
    Press(keys[i], nowNs + p.when.ns);
    p.done = true;
  }
  ForEachFrameMoment([&](Pending& p) {
    // Only the first start of a scene sets the deadline; a later start of the same scene leaves it
    // where it was.
    if (!p.done && p.when.kind == When::Kind::SceneTime && p.when.scene == name && p.atNs == UINT64_MAX) {
      p.atNs = nowNs + p.when.ns;
    }
  });
}

void Schedule::SceneIteration(std::string_view name, uint32_t iteration, uint64_t nowNs) {
  const auto matches = [&](const Pending& p) {
    return !p.done && p.when.kind == When::Kind::SceneIteration && p.when.scene == name &&
           p.when.iteration == iteration;
  };
  for (size_t i = 0; i < keys.size(); ++i) {
    if (!matches(keyMoments[i])) continue;
    Press(keys[i], nowNs);
    keyMoments[i].done = true;
  }
  ForEachFrameMoment([&](Pending& p) {
    // The iteration is only about to begin, so the moment is armed and the next frame tested takes
    // it.
    if (matches(p)) p.armed = true;
  });
}

void Schedule::FrameShown(uint64_t frame, uint64_t nowNs) {
  for (size_t i = 0; i < keys.size(); ++i) {
    Pending& p = keyMoments[i];
    if (p.done || p.when.kind != When::Kind::Frame || p.when.frame != frame) continue;
    Press(keys[i], nowNs);
    p.done = true;
  }
}

// An unresolved atNs is UINT64_MAX, which keeps the time test false for real frame times. With
// atNs at 2,500,000,000, the first frame at or after 2.5 s is due, not necessarily one exactly
// then.
bool Schedule::ShotDue(const Pending& p, uint64_t frame, uint64_t frameTimeNs) {
  const bool byFrame = p.when.kind == When::Kind::Frame && p.when.frame == frame;
  return !p.done && (byFrame || p.armed || frameTimeNs >= p.atNs);
}

bool Schedule::AnyShotOf(uint64_t frame, uint64_t frameTimeNs) const {
  return std::any_of(shotMoments.begin(), shotMoments.end(),
                     [&](const Pending& p) { return ShotDue(p, frame, frameTimeNs); });
}

// The pointers refer into shots, which does not change after construction.
std::vector<const ShotRequest*> Schedule::ShotsOf(uint64_t frame, uint64_t frameTimeNs) {
  std::vector<const ShotRequest*> due;
  for (size_t i = 0; i < shots.size(); ++i) {
    Pending& p = shotMoments[i];
    if (!ShotDue(p, frame, frameTimeNs)) continue;
    due.push_back(&shots[i]);
    p.done = true;
  }
  return due;
}

void Schedule::BeginAt(const std::string& sceneName) {
  // The show starts in the shell, so begin stays done and the first frame is kept.
  if (sceneName == "shell") return;
  begin = Pending{When{When::Kind::SceneTime, 0, 0, sceneName, 0}};
  beginOption = "--from";
  beginText = sceneName;
}

void Schedule::BeginAt(const When& from, const std::string& text) {
  begin = Pending{from};
  beginOption = "--at";
  beginText = text;
}

void Schedule::EndAt(const When& until, const std::string& text) {
  end = Pending{until};
  endText = text;
}

bool Schedule::Keeps(uint64_t frame, uint64_t frameTimeNs) {
  // begin.done latches: once the first kept frame is found, every later one is kept too.
  if (ShotDue(begin, frame, frameTimeNs)) begin.done = true;
  return begin.done;
}

bool Schedule::Ends(uint64_t frame, uint64_t frameTimeNs) {
  if (!ShotDue(end, frame, frameTimeNs)) return false;
  end.done = true;
  return true;
}

std::vector<std::string> Schedule::Unreached() const {
  std::vector<std::string> missed;
  // end is also done when no end was set, so only a non-empty endText shows that the run stopped
  // at one.
  const bool endedEarly = end.done && !endText.empty();
  for (size_t i = 0; i < keys.size() && !endedEarly; ++i) {
    if (!keyMoments[i].done) missed.push_back("key " + keys[i].text);
  }
  for (size_t i = 0; i < shots.size(); ++i) {
    if (!shotMoments[i].done) missed.push_back("shot " + shots[i].text);
  }
  if (!begin.done) missed.push_back(BeginOption());
  if (!end.done) missed.push_back("--until " + endText);
  return missed;
}
