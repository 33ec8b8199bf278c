// The real-mode interrupt vector table: 256 far addresses, here handler functions.
#pragma once

#include "platform/pc.h"

extern InterruptHandler InterruptVectors[256];

// Power-on contents: the BIOS keyboard handler at vector 9, nothing else installed.
void InterruptVectorsReset();
