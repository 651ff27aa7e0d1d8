// TheConsole() for the host (contract in platform/console_state.h): the
// console of the machine bound for the run (host_machine.h).
#ifndef VEXA_PLATFORM_HOST_INLINE_CONSOLE_STATE_INLINE_H
#define VEXA_PLATFORM_HOST_INLINE_CONSOLE_STATE_INLINE_H

ConsoleState& TheConsole();

#endif
