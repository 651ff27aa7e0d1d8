// Giving the system's break and critical-error handling back, for the
// program start and the end of the process (dos_program.cpp).
#ifndef VEXA_PLATFORM_DOS_DOS_HANDLERS_H
#define VEXA_PLATFORM_DOS_DOS_HANDLERS_H

// Puts back the INT 23h and INT 24h vectors the process started with (as
// its PSP keeps them); harmless when they were never taken over.
void GiveBackBreaksAndFaults();

#endif
