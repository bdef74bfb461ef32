// Fuzz target: command lines as tarq receives them from a module (the command server's lines among them), framed on the module's pipe and run in the module's context.
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include <X11/Xlib.h>

#include "interpreter.h"
#include "module_commands.h"
#include "module_delivery.h"
#include "module_list.h"
#include "screen.h"
#include "support.h"

namespace {

const size_t WORD = sizeof(unsigned long);
// The longest line the command server sends, without its newline.
const size_t MAX_SERVER_LINE = 1000;

// A module record on a pipe of this program: the frames are written to it and read back by
// tarq's reader; what tarq sends the module goes nowhere.
tmodule *start_module(const char *name, int *write_end)
{
  int fds[2];
  if (pipe(fds) != 0)
    abort();
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  tmodule *module = module_alloc();
  module->xreadPipe = fds[0];
  module->xwritePipe = open("/dev/null", O_WRONLY | O_CLOEXEC);
  module->xname = strdup(name);
  module_list_insert(module, &module_list);
  *write_end = fds[1];
  return module;
}

void write_frame(int fd, unsigned long window, const std::string &text)
{
  std::string frame(3 * WORD + text.size(), '\0');
  unsigned long size = text.size();
  unsigned long cont = 1;
  memcpy(&frame[0], &window, WORD);
  memcpy(&frame[WORD], &size, WORD);
  memcpy(&frame[2 * WORD], text.data(), text.size());
  memcpy(&frame[2 * WORD + text.size()], &cont, WORD);
  if (write(fd, frame.data(), frame.size()) != (ssize_t)frame.size())
    abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  // A command that needs a window is refused when it names none (as while the configuration is
  // read), instead of asking the user to choose one.
  fuzz_support::start_interpreter();
  fuzz_support::window_context();
  return 0;
}

// The first byte chooses the sending module (a module of its own name, or the command server)
// and the window its commands name (none, the root, a window tarq does not manage, a stray
// number); each line after it is one command, the command server's cut at its line limit.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  std::string text = fuzz_support::text_of(data, size);
  if (text.empty())
    return 0;
  unsigned mode = (unsigned char)text[0];
  bool is_server = mode & 1;
  const Window windows[] = {None, Scr.Root, fuzz_support::window_context()->w.w, 0x7fffffff};
  unsigned long window = windows[(mode >> 1) & 3];
  int fd;
  tmodule *module = start_module(is_server ? "TarqCommandS" : "FuzzModule", &fd);
  size_t at = 1;
  while (at <= text.size()) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos)
      nl = text.size();
    std::string line = text.substr(at, nl - at);
    at = nl + 1;
    if (is_server && line.size() > MAX_SERVER_LINE)
      continue;
    write_frame(fd, window, line);
    // the commands of a frame run as the event loop runs them, each once it is read
    tmodule_input *input;
    while ((input = module_receive(module)) != nullptr)
      module_input_execute(input);
    // a command may end the module; the rest of its lines are not read
    bool is_running = false;
    tmodule_list_itr itr;
    module_list_itr_init(&itr);
    while (tmodule *m = module_list_itr_next(&itr))
      is_running = is_running || m == module;
    if (!is_running)
      break;
  }
  close(fd);
  module_kill(module);
  module_cleanup();
  fuzz_support::forget_definitions();
  XSync(dpy, True);
  return 0;
}
