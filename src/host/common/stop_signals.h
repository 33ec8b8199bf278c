// SIGINT, SIGTERM and SIGHUP end the program at its next platform call, through its exit chain,
// instead of killing the process under it.
#pragma once

// Installs the handlers; Release puts the previous ones back.
void CatchStopSignals();
void ReleaseStopSignals();
// 128 + the signal that arrived (130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP), or 0.
int StopSignalExit();
