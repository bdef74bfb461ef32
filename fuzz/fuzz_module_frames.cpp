// Fuzz target: module command frames through the module reader, written to its pipe in pieces of arbitrary sizes.
#include "module_commands.h"
#include "module_delivery.h"
#include "misc.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

// The reader's few links to the rest of the window manager.
namespace {
bool is_killed = false;
}

void module_kill(tmodule *)
{
  is_killed = true;
}

void tarq_msg(tarq_msg_t, const char *, const char *msg, ...)
{
  // formatted as the real log does, so that a wrong argument shows
  char buf[1024];
  va_list args;
  va_start(args, msg);
  vsnprintf(buf, sizeof(buf), msg, args);
  va_end(args);
}

long long module_clock_ms(void)
{
  return 0;
}

namespace {

const size_t WORD = sizeof(unsigned long);

// Checks a received command against the frame at the front of what was written; returns the
// frame length.
size_t check_command(const tmodule_input *input, const std::string &stream, size_t at)
{
  if (stream.size() - at < 3 * WORD)
    abort();
  unsigned long window;
  unsigned long size;
  memcpy(&window, stream.data() + at, WORD);
  memcpy(&size, stream.data() + at + WORD, WORD);
  if (size > MAX_MODULE_INPUT_TEXT_LEN || stream.size() - at < 3 * WORD + size)
    abort();
  if (input->window != window || memcmp(input->command, stream.data() + at + 2 * WORD, size) != 0 ||
      input->command[size] != '\0')
    abort();
  unsigned long cont;
  memcpy(&cont, stream.data() + at + 2 * WORD + size, WORD);
  if ((cont == 0) != is_killed)
    abort();
  return 3 * WORD + size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t len)
{
  int fds[2];
  if (pipe(fds) != 0)
    return 0;
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  tmodule *module = (tmodule *)calloc(1, sizeof(tmodule));
  module->xreadPipe = fds[0];
  module->xwritePipe = -1;
  is_killed = false;

  // Each piece: one length byte, then up to that many bytes of frame data.
  std::string stream;
  size_t parsed = 0;
  size_t pos = 0;
  while (pos < len && !is_killed) {
    size_t piece = data[pos++];
    if (piece > len - pos)
      piece = len - pos;
    if (piece > 0 && write(fds[1], data + pos, piece) != (ssize_t)piece)
      abort();
    stream.append((const char *)data + pos, piece);
    pos += piece;
    while (!is_killed) {
      tmodule_input *input = module_receive(module);
      if (input == nullptr)
        break;
      parsed += check_command(input, stream, parsed);
      free(input);
    }
    // what is not parsed yet is exactly the frame kept with the module
    if (!is_killed && stream.size() - parsed != (size_t)module->xframeLen)
      abort();
  }
  // the end of the pipe ends an incomplete frame and the module
  close(fds[1]);
  if (!is_killed) {
    tmodule_input *input = module_receive(module);
    if (input != nullptr || !is_killed || module->xframeLen != 0)
      abort();
  }
  close(fds[0]);
  free(module);
  return 0;
}
