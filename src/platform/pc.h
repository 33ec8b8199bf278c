// The PC as the show sees it: I/O ports, video memory, BIOS and DOS services.
// This is the only platform header the show includes. Every call costs virtual time
// (see machine_profile.h); computation between calls costs none. Keyboard interrupts
// are delivered between calls.
#pragma once

#include <cstdint>
#include <string_view>

// An interrupt service routine or an exit procedure: a far address in the real machine.
using InterruptHandler = void (*)();
using ExitProcedure = void (*)();

// In/out on an I/O port. A word write sends the low byte to port and the high byte to
// port + 1, as `out dx, ax` does (index and data of a VGA register pair in one go).
uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);
void PortOutWord(uint16_t port, uint16_t value);
// Reads port until (value & mask) == expected, as a loop of `in`, `test` and a conditional
// jump does, one read's cost per pass; returns the value that ended the loop.
uint8_t PortInUntil(uint16_t port, uint8_t mask, uint8_t expected);

// The 64 KiB graphics window at segment A000h. Offsets wrap at 65,536.
uint8_t VideoRead(uint16_t offset);
void VideoWrite(uint16_t offset, uint8_t value);
void VideoWriteWord(uint16_t offset, uint16_t value);
void VideoWriteDword(uint16_t offset, uint32_t value);
// count bytes, each read at from and then written at to, both offsets then advanced by step:
// what a loop of a byte read and a byte write does, at the cost and with the effects of that
// many VideoRead and VideoWrite calls made in that order. In write mode 1 each read loads the
// four latches and each write stores them: four pixels a byte.
void VideoCopy(uint16_t from, uint16_t to, uint16_t step, uint16_t count);

// The colour text window at segment B800h.
uint8_t TextMemoryRead(uint16_t offset);
void TextMemoryWrite(uint16_t offset, uint8_t value);

// INT 10h AH=00h: set video mode (13h or 03h), with the mode's default palette and memory clear.
void BiosSetVideoMode(uint8_t mode);

// INT 16h AH=01h: is a key waiting in the BIOS keyboard buffer?
bool BiosKeyWaiting();
// INT 16h AH=00h: take the next key (scan code in the high byte, character in the low),
// waiting for one if the buffer is empty.
uint16_t BiosReadKey();

// INT 21h AH=2Ch.
struct DosTime {
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint8_t hundredths = 0;
};
DosTime DosGetTime();

// INT 21h AH=35h / AH=25h.
InterruptHandler DosGetVector(uint8_t number);
void DosSetVector(uint8_t number, InterruptHandler handler);

// The command tail from the program segment prefix: the words after the program's name.
std::string_view DosCommandTail();

// Standard output, bound to the text console once ConsoleInit has run.
void DosWrite(std::string_view text);

// Ends the program: runs the exit-procedure chain, closes standard files, returns the code.
[[noreturn]] void DosHalt(uint8_t exitCode);

// The runtime's exit-procedure link: at program end, while it is set, it is taken,
// cleared and called; each procedure puts back the link it replaced.
extern ExitProcedure ExitProc;

// The text console: output at the BIOS cursor in the current text colour.
void ConsoleInit();
void ConsoleSetCursor(uint8_t row, uint8_t column);  // from 0, through INT 10h AH=02h
uint8_t ConsoleTextAttr();
void ConsoleSetTextAttr(uint8_t attribute);

// Markers for the frame log: which scene's code runs and which iteration of its frame
// loop (0 outside it). They cost nothing and change nothing the show can observe.
void TraceScene(std::string_view name);
void TraceSceneFrame(uint32_t iteration);
