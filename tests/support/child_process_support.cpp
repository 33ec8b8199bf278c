/*
 * Starts child processes by fork, with or without exec, and polls, signals or kills them. A pid of
 * -1 means there is nothing left to reap; Ended and Kill set it once they have collected the
 * child.
 */
#include "child_process_support.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// Exit codes stop at 255, so adding 256 keeps signals apart: SIGKILL, 9, gives 265.
int CodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 256 + WTERMSIG(status);
  return -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::function<int()>& body) {
  pid = fork();
  // _exit skips the exit handlers and buffered output copied from the parent.
  if (pid == 0) _exit(body());
}

ChildProcess ChildProcess::Exec(const std::vector<std::string>& arguments, const std::string& directory,
                                int standardOutput) {
  ChildProcess child;
  child.pid = fork();
  if (child.pid == 0) {
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    if (standardOutput >= 0 && dup2(standardOutput, STDOUT_FILENO) < 0) _exit(126);
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails, since a successful call does not return.
    _exit(127);
  }
  return child;
}

// Clearing the source's pid keeps its destructor from killing the child that now belongs here.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid(other.pid), exitCode(other.exitCode) { other.pid = -1; }

ChildProcess::~ChildProcess() { Kill(); }

bool ChildProcess::Ended() {
  if (pid <= 0) return true;
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) != pid) return false;
  exitCode = CodeOf(status);
  pid = -1;
  return true;
}

bool ChildProcess::Signal(int signal) { return !Ended() && kill(pid, signal) == 0; }

int ChildProcess::Wait(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!Ended()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      Kill();
      exitCode = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return exitCode;
}

void ChildProcess::Kill() {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  // This blocking wait ends because SIGKILL cannot be caught or ignored.
  waitpid(pid, nullptr, 0);
  pid = -1;
}
