/*
 * Start forks a helper process before the show runs, and Spawn then asks it over a socket for
 * runs, one at a time. A request crosses as text; the helper forks a child from its own unused
 * state and answers with the child's process id and the window's end of a new socket pair. Each
 * side closes the ends it doesn't use, because a hang-up is how the others learn that a process is
 * gone.
 */
#include "host/window/timeline_forks.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "host/window/timeline_link.h"

std::string RunRequest::Encode() const {
  std::ostringstream out;
  // The keys follow the newline as they are, so they may hold spaces; the display may not. "-"
  // stands in for an empty display.
  out << (survey ? 'S' : 'P') << ' ' << firstFrame << ' ' << (paused ? 1 : 0) << ' ' << snapshotEvery << ' ' << window
      << ' ' << (display.empty() ? "-" : display) << '\n'
      << keys;
  return out.str();
}

RunRequest RunRequest::Decode(const std::string& text) {
  RunRequest request;
  const size_t newline = text.find('\n');
  std::istringstream in(text.substr(0, newline));
  char role = 'P';
  int paused = 0;
  in >> role >> request.firstFrame >> paused >> request.snapshotEvery >> request.window >> request.display;
  request.survey = role == 'S';
  request.paused = paused != 0;
  if (request.display == "-") request.display.clear();
  if (newline != std::string::npos) request.keys = text.substr(newline + 1);
  return request;
}

namespace {

// The forking process: one run per request, until the window's process lets go.
[[noreturn]] void Serve(int socket, const std::function<int(const RunRequest&, int fd)>& run) {
  // Stop signals are the window's to act on; it ends its runs itself.
  for (const int s : {SIGINT, SIGTERM, SIGHUP}) signal(s, SIG_IGN);
  signal(SIGCHLD, SIG_IGN);  // runs are reaped as they end
  TimelineMessage request;
  while (ReceiveMessage(socket, &request, -1)) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0) break;
    const pid_t child = fork();
    if (child == 0) {
      // Holding the window's end here would keep this run from seeing the window hang up.
      close(socket);
      close(ends[0]);
      const int code = run(RunRequest::Decode(request.Text()), ends[1]);
      std::fflush(stdout);
      // _exit skips the exit handlers copied from the parent, hence the flush by hand.
      _exit(code);
    }
    close(ends[1]);
    TimelineMessage started;
    started.kind = TimelineMessage::Started;
    started.a = static_cast<uint64_t>(child);
    // A failed fork ends the helper, and Spawn, seeing the hang-up, returns nothing.
    const bool sent = child > 0 && SendMessage(socket, started, ends[0]);
    close(ends[0]);
    if (!sent) break;
  }
  _exit(0);
}

}  // namespace

bool ShowForks::Start(std::function<int(const RunRequest&, int fd)> run) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0) return false;
  // Text still buffered would be copied into the fork and printed twice.
  std::fflush(stdout);
  std::fflush(stderr);
  forker = fork();
  if (forker == 0) {
    close(ends[0]);
    Serve(ends[1], run);
  }
  close(ends[1]);
  if (forker < 0) {
    close(ends[0]);
    return false;
  }
  socket = ends[0];
  return true;
}

ShowForks::~ShowForks() {
  // The close ends the helper's loop; waiting first would never return.
  if (socket >= 0) close(socket);
  if (forker > 0) waitpid(forker, nullptr, 0);
}

std::optional<ShowForks::Run> ShowForks::Spawn(const RunRequest& request) {
  TimelineMessage message;
  message.SetText(request.Encode());
  TimelineMessage answer;
  if (socket < 0 || !SendMessage(socket, message) || !ReceiveMessage(socket, &answer, -1)) return std::nullopt;
  if (answer.kind != TimelineMessage::Started || answer.passedFd < 0) {
    if (answer.passedFd >= 0) close(answer.passedFd);
    return std::nullopt;
  }
  return Run{static_cast<pid_t>(answer.a), answer.passedFd};
}
