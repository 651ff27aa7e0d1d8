/*
 * One forward pass zeroes each blank, which ends the argument before it.
 */
#include "platform/command_tail.h"

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

int16_t SplitCommandTail(char* tail, const char** args, int16_t maxArgs) {
  int16_t count = 1;
  char* p = tail;
  while (*p && count < maxArgs) {
    while (IsBlank(*p)) *p++ = '\0';
    // Trailing blanks leave no empty argument.
    if (!*p) break;
    args[count++] = p;
    while (*p && !IsBlank(*p)) ++p;
  }
  return count;
}
