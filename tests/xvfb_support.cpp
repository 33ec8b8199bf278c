/*
 * Runs a virtual X server for the life of an object and uses an outside helper program to find and
 * close windows on it. The constructor blocks until the server reports its display number, and
 * that name is what callers hand to the window functions. Each of these runs one helper command
 * and turns a failing status into 0 or false.
 */
#include "xvfb_support.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

std::string Tool(const std::string& display, const std::string& arguments, int* status) {
  const std::string command = "'" X11_WINDOW_TOOL "' '" + display + "' " + arguments;
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  if (pipe == nullptr) {
    *status = -1;
    return out;
  }
  char buffer[64];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  *status = pclose(pipe);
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
    _exit(127);
  }
  // The parent must drop its copy of the write end, or the read below would never see end of file
  // if Xvfb quit without reporting a number.
  close(pipeFds[1]);
  std::string number;
  char c = 0;
  while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
  close(pipeFds[0]);
  if (number.empty()) return;
  name = ':' + number;
  ready = true;
}

VirtualDisplay::~VirtualDisplay() {
  // pid is -1 when no server was forked, and kill with -1 would signal every process it may reach.
  if (pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
}

unsigned long WaitForWindow(const std::string& display, const std::string& prefix, int timeoutMs) {
  int status = 0;
  const std::string id = Tool(display, "wait '" + prefix + "' " + std::to_string(timeoutMs), &status);
  return status == 0 && !id.empty() ? std::stoul(id) : 0;
}

bool RequestClose(const std::string& display, unsigned long window) {
  int status = 0;
  Tool(display, "close " + std::to_string(window), &status);
  return status == 0;
}
