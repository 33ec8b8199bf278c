// SIGINT, SIGTERM and SIGHUP end the program at its next platform call, through its exit chain,
// instead of killing the process under it. The program catches them once, for its whole run.
#pragma once

// Installs the handlers, for the rest of the process.
void CatchStopSignals();
// 128 + the signal that arrived (130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP), or 0.
int StopSignalExit();
