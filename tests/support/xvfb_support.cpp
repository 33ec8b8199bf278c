/*
 * Starts an Xvfb server as a child process and works on its windows through outside commands: the
 * X11 tool finds and closes them, ImageMagick captures and reads pixels, xdotool sends input.
 * VirtualDisplay keeps the server's pid from the fork until its destructor stops it, and its name
 * is what the functions take as display. The commands run under WithDeadline, so one that hangs
 * ends as a failure.
 */
#include "xvfb_support.h"

#include "child_process_support.h"
#include "text_file_support.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Xvfb starts in well under a second; a loaded machine gets a generous margin.
constexpr int kDisplayStartMs = 30000;

// The tool's own waits are bounded; the deadline stops one that hangs on the display itself.
std::string Tool(const std::string& display, const std::string& arguments, int* status, int deadlineS) {
  // X11_WINDOW_TOOL has to be a string literal, as it is joined to its neighbours at compile time.
  const std::string command = "'" X11_WINDOW_TOOL "' '" + display + "' " + arguments;
  std::FILE* pipe = popen(WithDeadline(command, deadlineS).c_str(), "r");
  std::string out;
  if (pipe == nullptr) {
    *status = -1;
    return out;
  }
  char buffer[64];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  *status = pclose(pipe);
  // The status is pclose's wait status, not a plain exit code; callers compare it with 0 only.
  return out;
}

}  // namespace

VirtualDisplay::VirtualDisplay() {
  // Xvfb picks a free display itself and writes its number to the pipe once it accepts
  // connections: no two tests share one.
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return;
  pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    const std::string fd = std::to_string(pipeFds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    // Reached only if execlp failed; _exit skips the exit handlers and stream buffers inherited
    // from the test process.
    _exit(127);
  }
  // With the parent's write end closed, a server that dies gives end of file here instead of using
  // up the whole deadline.
  close(pipeFds[1]);
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDisplayStartMs);
  pollfd readable{pipeFds[0], POLLIN, 0};
  char c = 0;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The time left is worked out afresh for each byte, so a slow number cannot stretch the
    // deadline.
    if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) != 1) break;
    if (read(pipeFds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(pipeFds[0]);
  if (c != '\n' || number.empty()) return;  // the destructor stops a server that did not come up
  name = ':' + number;
  ready = true;
}

VirtualDisplay::~VirtualDisplay() {
  if (pid > 0) {
    // Asked first, so that it removes its socket and lock file; killed if it does not go.
    kill(pid, SIGTERM);
    // waitpid returns 0 while the server runs and reaps it once it has ended, after which the kill
    // with signal 0 below finds no such process.
    for (int waited = 0; waited < 5000 && waitpid(pid, nullptr, WNOHANG) == 0; waited += 20) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (kill(pid, 0) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
}

unsigned long WaitForWindow(const std::string& display, const std::string& prefix, int timeoutMs,
                            const std::string& excluded) {
  int status = 0;
  std::string arguments = "wait '" + prefix + "' " + std::to_string(timeoutMs);
  if (!excluded.empty()) arguments += " '" + excluded + "'";
  // The deadline lies a minute past the tool's own timeout, so the tool normally reports first:
  // 500 ms gives 0 + 60 s.
  const std::string id = Tool(display, arguments, &status, timeoutMs / 1000 + 60);
  return status == 0 && !id.empty() ? std::stoul(id) : 0;
}

bool RequestClose(const std::string& display, unsigned long window) {
  int status = 0;
  Tool(display, "close " + std::to_string(window), &status, 60);
  return status == 0;
}

int CloseUntilEnded(const std::string& display, const std::string& prefix, ChildProcess& child, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!child.Ended()) {
    if (std::chrono::steady_clock::now() >= deadline) return child.Wait(0);
    // A short wait, so that the loop soon looks at the child again; finding no window is no error.
    const unsigned long window = WaitForWindow(display, prefix, 500);
    if (window != 0) RequestClose(display, window);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  return child.ExitCode();
}

bool CaptureWindow(const std::string& display, unsigned long window, const std::string& path) {
  const std::string grab = "env DISPLAY=" + display + " import -window " + std::to_string(window) + " '" + path + "'";
  return std::system(WithDeadline(grab, 60).c_str()) == 0;
}

std::string WindowPixel(const std::string& display, unsigned long window, const std::string& path, int x, int y) {
  if (!CaptureWindow(display, window, path)) return "no capture";
  const std::string at = std::to_string(x) + "," + std::to_string(y);
  // Six digits are kept, so any alpha digits that follow are dropped: FF0000FF becomes FF0000.
  return CommandOutput("convert '" + path + "' -format '%[hex:p{" + at + "}]' info:").substr(0, 6);
}

int Xdotool(const std::string& display, const std::string& arguments) {
  return std::system(WithDeadline("env DISPLAY=" + display + " xdotool " + arguments + " >/dev/null 2>&1", 60).c_str());
}
