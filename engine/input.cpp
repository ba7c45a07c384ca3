#include "engine/input.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

unsigned char buffer[4096];
int bufferStart = 0, bufferEnd = 0;
int pushedBack = INPUT_EOF;
bool endOfInput = false;
// The last token ended at a newline: its line has no rest left.
bool tokenEndedLine = false;
// In-process text source (tests, fuzzing); null means descriptor 0.
const char* textSource = nullptr;
int textLength = 0, textPosition = 0;
// A signal that ends the input: a byte on this pipe wakes a blocked read.
int endSignalPipe[2] = {-1, -1};
volatile std::sig_atomic_t endSignalled = 0;

// Waits for descriptor 0 or the signal's pipe; false once the signal came.
bool waitForInputOrEndSignal() {
  if (endSignalPipe[0] < 0) return true;
  for (;;) {
    if (endSignalled) return false;
    pollfd watched[2] = {{0, POLLIN, 0}, {endSignalPipe[0], POLLIN, 0}};
    int n = poll(watched, 2, -1);
    if (endSignalled) return false;
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return true;  // the read reports the failure
  }
}

bool fill() {
  if (endOfInput) return false;
  if (textSource) {
    int n = textLength - textPosition;
    if (n <= 0) {
      endOfInput = true;
      return false;
    }
    if (n > (int)sizeof buffer) n = sizeof buffer;
    std::memcpy(buffer, textSource + textPosition, n);
    textPosition += n;
    bufferStart = 0;
    bufferEnd = n;
    return true;
  }
  for (;;) {
    if (!waitForInputOrEndSignal()) {
      endOfInput = true;
      return false;
    }
    ssize_t n = read(0, buffer, sizeof buffer);
    if (n > 0) {
      bufferStart = 0;
      bufferEnd = (int)n;
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    endOfInput = true;
    return false;
  }
}

inline bool isSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void skipSpace() {
  int c;
  do c = inputReadChar();
  while (c != INPUT_EOF && isSpace(c));
  inputUnreadChar(c);
}

}  // namespace

int inputReadChar() {
  tokenEndedLine = false;
  if (pushedBack != INPUT_EOF) {
    int c = pushedBack;
    pushedBack = INPUT_EOF;
    return c;
  }
  if (bufferStart >= bufferEnd && !fill()) return INPUT_EOF;
  return buffer[bufferStart++];
}

void inputUnreadChar(int c) {
  if (c != INPUT_EOF) pushedBack = c;
}

namespace {

// Skips white space and an optional sign, as a number conversion of the
// stream does; returns the character after them.
int readSign(bool& negative) {
  skipSpace();
  int c = inputReadChar();
  negative = c == '-';
  if (c == '-' || c == '+') c = inputReadChar();
  return c;
}

}  // namespace

bool inputReadToken(char* token, int size) {
  skipSpace();
  int length = 0;
  int c;
  while ((c = inputReadChar()) != INPUT_EOF && !isSpace(c))
    if (c != 0 && length < size - 1) token[length++] = (char)c;  // a NUL byte would end the text
  token[length] = '\0';
  // The white space that ended the token is consumed, as a stream read does.
  tokenEndedLine = c == '\n';
  return length > 0 || c != INPUT_EOF;
}

bool inputReadInt(int& value) {
  bool negative;
  int c = readSign(negative);
  if (c < '0' || c > '9') {
    inputUnreadChar(c);
    return false;
  }
  long long number = 0;
  while (c >= '0' && c <= '9') {
    if (number <= INT_MAX) number = number * 10 + (c - '0');
    c = inputReadChar();
  }
  inputUnreadChar(c);
  if (negative) number = -number;
  // An overlong number is held at the bounds of an int rather than wrapped.
  if (number > INT_MAX) number = INT_MAX;
  if (number < INT_MIN) number = INT_MIN;
  value = (int)number;
  return true;
}

bool inputReadReal(double& value) {
  bool negative;
  int c = readSign(negative);
  bool digits = false;
  double number = 0;
  while (c >= '0' && c <= '9') {
    number = number * 10 + (c - '0');
    digits = true;
    c = inputReadChar();
  }
  if (c == '.') {
    double scale = 0.1;
    c = inputReadChar();
    while (c >= '0' && c <= '9') {
      number += (c - '0') * scale;
      scale /= 10;
      digits = true;
      c = inputReadChar();
    }
  }
  inputUnreadChar(c);
  if (!digits) return false;
  value = negative ? -number : number;
  return true;
}

void inputReadRestOfLine(char* text, int size) {
  int length = 0;
  if (tokenEndedLine) {
    text[0] = '\0';
    return;
  }
  int c;
  while ((c = inputReadChar()) != INPUT_EOF && c != '\n')
    if (length < size - 1) text[length++] = (char)c;
  text[length] = '\0';
}

bool inputReadLine(char* text, int size, bool& cut) {
  int length = 0;
  cut = false;
  int c;
  bool any = false;
  while ((c = inputReadChar()) != INPUT_EOF && c != '\n') {
    any = true;
    if (c == 0) continue;  // a NUL byte would end the text
    if (length < size - 1)
      text[length++] = (char)c;
    else
      cut = true;
  }
  if (length > 0 && text[length - 1] == '\r') length--;
  text[length] = '\0';
  return any || c != INPUT_EOF;
}

bool inputPending() {
  if (pushedBack != INPUT_EOF) return true;
  // White space read ahead with the last token (the rest of a "\r\n", blanks
  // after a move) is not new input: only a waiting word interrupts a search.
  for (int i = bufferStart; i < bufferEnd; i++)
    if (!isSpace(buffer[i])) return true;
  if (textSource || endOfInput || endSignalled) return true;
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(0, &readable);
  timeval noWait = {0, 0};
  return select(1, &readable, nullptr, nullptr, &noWait) != 0;
}

void inputUseText(const char* text, int length) {
  textSource = text;
  textLength = length;
  textPosition = 0;
  bufferStart = bufferEnd = 0;
  pushedBack = INPUT_EOF;
  endOfInput = false;
  tokenEndedLine = false;
}

void inputEndOnSignal() {
  if (endSignalPipe[0] >= 0) return;
  if (pipe2(endSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) endSignalPipe[0] = endSignalPipe[1] = -1;
}

void inputNoteEndSignal() {
  if (endSignalPipe[1] < 0) return;
  int savedErrno = errno;
  endSignalled = 1;
  char byte = 1;
  ssize_t ignored = write(endSignalPipe[1], &byte, 1);
  (void)ignored;
  errno = savedErrno;
}

bool inputEndedBySignal() { return endSignalled != 0; }
