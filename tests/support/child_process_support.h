// Programs a test starts: every wait has a deadline, and a child the test is done with, or
// has given up on, is killed and reaped, so no test leaves a process behind.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

class ChildProcess {
 public:
  // Runs body in a forked process, which ends with body's result as its exit code.
  explicit ChildProcess(const std::function<int()>& body);
  // Runs a program with these arguments, in directory when one is given, its standard output
  // on standardOutput when that is a file descriptor.
  static ChildProcess Exec(const std::vector<std::string>& arguments, const std::string& directory = "",
                           int standardOutput = -1);
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ChildProcess& operator=(ChildProcess&&) = delete;

  pid_t Pid() const { return pid; }
  // True once the process has ended; its code is then ExitCode().
  bool Ended();
  // The exit code, 256 + n when signal n ended it, or -1 while it runs.
  int ExitCode() const { return exitCode; }
  // Sends signal to the process while it runs; false once it has ended (its number may
  // already belong to another process, and kill(-1) would reach every one).
  bool Signal(int signal);
  // Waits up to timeoutMs for the end; past it the process is killed and -1 returned.
  int Wait(int timeoutMs);

 private:
  ChildProcess() = default;
  void Kill();

  pid_t pid = -1;
  int exitCode = -1;
};
