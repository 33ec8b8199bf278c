// What the window's process and the processes that run the show tell each other. Each
// run of the show is a process of its own, forked from one taken before the first run
// began, since the show's state cannot be put back to its start in place. A run is either
// a survey (the whole show on virtual time, for the timeline's frames and scenes) or a
// player (on virtual time up to its first frame, then in real time on the window).
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// One message on a run's socket, either way.
struct TimelineMessage {
  enum Kind : uint32_t {
    // To a player.
    Go,       // show the first frame and go on (a: 1 to stay paused there)
    Pause,    // keys sent before it and not yet typed are dropped
    Resume,
    Step,     // paused: on to the next frame
    Key,      // text: the key's script name, typed at the next frame
    Refit,    // the window's size changed, or it was uncovered
    Redraw,   // the overlay changed while paused
    Close,    // the window closed: the program ends at once
    Dismiss,  // a key on the closing page
    Screenshot,  // F12: the frame on the window to a file
    // To a snapshot (a run held at a frame on its way): a: the first frame; text: "PAUSED
    // WINDOW DISPLAY". It forks a player that goes on from there and answers Snapshot with
    // the player's socket.
    Become,
    // From a run that makes snapshots: a: the frame it holds at, with the snapshot's socket.
    Snapshot,
    // From a player.
    Ready,     // a: the first frame, drawn and waiting for Go
    KeyTyped,    // text: the key as a script entry, KEY@fN
    KeyDropped,  // text: a key's name, sent before a Pause and not typed
    Scene,     // text: the scene of the frame shown, for the title
    Ended,     // the program ended; its closing page is up
    Finished,  // a: the exit code; text: the error, if the outputs failed
    Inspected,  // a: the frame on the window, its inspector's snapshot in the bytes passed
    // From the forking process: a: the run's process id, with the run's socket.
    Started,
    // From a survey.
    FrameTimes,  // a: the first frame's number; text: times in ns, 8 bytes each
    SceneStart,  // a: the scene's first frame; text: its name
    AtFrame,     // a: the frame of the moment the window starts at
    SurveyEnd,   // a: the number of frames the show shows
  };
  uint32_t kind = 0;
  uint32_t length = 0;  // of text
  uint64_t a = 0;
  int32_t passedFd = -1;  // a socket sent with the message (received: ours to close)
  char text[16384] = {};

  void SetText(const std::string& t);
  std::string Text() const { return std::string(text, length); }
};

// Sends the message on a socket, with passFd when given; false if the other side is gone.
bool SendMessage(int fd, const TimelineMessage& message, int passFd = -1);
// A message with more bytes than it holds: they go in a memory file passed with it.
bool SendMessageWithBytes(int fd, const TimelineMessage& message, const std::vector<uint8_t>& bytes);
// The bytes of the memory file passed with a message, which is closed here; empty if unreadable.
std::vector<uint8_t> TakePassedBytes(int passedFd);
// Waits up to timeoutMs (-1: no limit) for a message; false on timeout or when the other side is gone.
bool ReceiveMessage(int fd, TimelineMessage* message, int timeoutMs);
// Sends no more on the socket and drops what comes on it until the other side lets go of it,
// at most timeoutMs. A socket closed with messages unread in it resets the connection, and
// the other side loses the messages it had not yet read: the last word of a run among them.
void AwaitHangUp(int fd, int timeoutMs);

// Shared by the window's process and its runs: what the window shows over the picture, and
// where the player stands.
struct TimelineShared {
  static constexpr int kMostScenes = 32;
  pthread_mutex_t mutex;  // over the timeline below
  struct Segment {
    uint64_t firstFrame;
    char name[16];
  };
  Segment scenes[kMostScenes];
  int sceneCount;
  uint64_t frameCount;  // 0: the timeline is not known yet
  uint64_t lengthNs;

  std::atomic<bool> barShown;
  std::atomic<bool> helpShown;
  std::atomic<bool> paused;
  std::atomic<bool> inspecting;  // the inspector's window is open: the player sends its frames' state
  std::atomic<uint64_t> frame;  // the frame on the window
  std::atomic<uint64_t> timeNs;
  std::atomic<double> displayHz;  // the window's display mode's refresh rate; 0: not known

  // In memory that forked processes share.
  static TimelineShared* Create();
};
