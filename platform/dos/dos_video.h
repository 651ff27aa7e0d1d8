// The DOS build's choice of text memory, made once at start-up.
#ifndef VEXA_PLATFORM_DOS_DOS_VIDEO_H
#define VEXA_PLATFORM_DOS_DOS_VIDEO_H

// Asks the video BIOS for the current mode: in the monochrome text mode 7
// the screen is written at B000:0000 and the underline cursor is that of
// 14-line cells; in every other mode at B800:0000. Called before
// StartConsole.
void StartVideo();

#endif
