// VGA video memory: four planes of 64 KiB behind the CPU windows at A0000h-BFFFFh.
// The graphics controller's memory map selects which window answers; the sequencer's
// memory mode selects how a CPU address reaches the planes:
//   unchained (chain-4 and odd/even off): offset a is byte a of every plane in the Map Mask;
//   chain-4 (mode 13h): plane a & 3 at a & ~3;
//   odd/even (text modes): plane a & 1 (and a & 1 + 2) at a & ~1.
// A read loads all four latches from the addressed plane offset; write mode 1 stores the
// latches instead of the CPU byte.
#pragma once

#include <cstdint>

extern uint8_t VideoPlanes[4][65536];

// CPU access at a physical address in A0000h-BFFFFh.
void VideoMemoryWrite(uint32_t physical, uint8_t value);
uint8_t VideoMemoryRead(uint32_t physical);
void VideoMemoryClear();
