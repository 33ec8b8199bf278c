#include "host/window/timeline_forks.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sstream>

#include "host/window/timeline_link.h"

std::string RunRequest::Encode() const {
  std::ostringstream out;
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

// Hands fd to the other side of socket, with the run's process id.
bool SendRun(int socket, pid_t pid, int fd) {
  char control[CMSG_SPACE(sizeof(int))] = {};
  iovec data{&pid, sizeof pid};
  msghdr header{};
  header.msg_iov = &data;
  header.msg_iovlen = 1;
  header.msg_control = control;
  header.msg_controllen = sizeof control;
  cmsghdr* slot = CMSG_FIRSTHDR(&header);
  slot->cmsg_level = SOL_SOCKET;
  slot->cmsg_type = SCM_RIGHTS;
  slot->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(slot), &fd, sizeof fd);
  return sendmsg(socket, &header, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof pid);
}

bool ReceiveRun(int socket, pid_t* pid, int* fd) {
  char control[CMSG_SPACE(sizeof(int))] = {};
  iovec data{pid, sizeof *pid};
  msghdr header{};
  header.msg_iov = &data;
  header.msg_iovlen = 1;
  header.msg_control = control;
  header.msg_controllen = sizeof control;
  if (recvmsg(socket, &header, 0) != static_cast<ssize_t>(sizeof *pid)) return false;
  const cmsghdr* slot = CMSG_FIRSTHDR(&header);
  if (slot == nullptr || slot->cmsg_type != SCM_RIGHTS) return false;
  std::memcpy(fd, CMSG_DATA(slot), sizeof *fd);
  return true;
}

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
      close(socket);
      close(ends[0]);
      const int code = run(RunRequest::Decode(request.Text()), ends[1]);
      std::fflush(stdout);
      _exit(code);
    }
    close(ends[1]);
    const bool sent = child > 0 && SendRun(socket, child, ends[0]);
    close(ends[0]);
    if (!sent) break;
  }
  _exit(0);
}

}  // namespace

bool ShowForks::Start(std::function<int(const RunRequest&, int fd)> run) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0) return false;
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
  if (socket >= 0) close(socket);
  if (forker > 0) waitpid(forker, nullptr, 0);
}

std::optional<ShowForks::Run> ShowForks::Spawn(const RunRequest& request) {
  TimelineMessage message;
  message.SetText(request.Encode());
  Run started;
  if (socket < 0 || !SendMessage(socket, message) || !ReceiveRun(socket, &started.pid, &started.fd)) return std::nullopt;
  return started;
}
