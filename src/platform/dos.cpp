// DOS services: interrupt vectors, the command tail, standard output, program end.
#include "platform/console.h"
#include "platform/interrupt_vectors.h"
#include "platform/machine_internal.h"
#include "platform/pc.h"
#include "platform/virtual_time.h"

ExitProcedure ExitProc = nullptr;

InterruptHandler DosGetVector(uint8_t number) {
  PlatformEnter();
  Charge(Profile->dosCallNs);
  return InterruptVectors[number];
}

void DosSetVector(uint8_t number, InterruptHandler handler) {
  PlatformEnter();
  // A null handler is accepted; InterruptDispatch then skips the call.
  InterruptVectors[number] = handler;
  Charge(Profile->dosCallNs);
}

std::string_view DosCommandTail() { return CommandTail; }

void DosWrite(std::string_view text) {
  PlatformEnter();
  // The host gets the text even when ConsoleWrite shows nothing.
  if (Host != nullptr) Host->OnStandardOutput(text);
  ConsoleWrite(text);
  Charge(Profile->dosCallNs);
}

// Does not return: the exception unwinds the program's stack, and from inside an interrupt handler
// it also runs the cleanup in InterruptDispatch.
void DosHalt(uint8_t exitCode) { throw ProgramEnd{exitCode}; }
