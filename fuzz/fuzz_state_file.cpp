// Fuzz target: window state files of any content after a version line that is accepted, read back into records whose numbers and flags must stay within what a window may have.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <climits>
#include <string>

#include <X11/Xutil.h>

#include "geometry.h"
#include "screen.h"
#include "session.h"
#include "support.h"

namespace {

std::string state_file;

void check(bool holds)
{
  if (!holds)
    abort();
}

bool is_coordinate(int v)
{
  return v >= X_COORD_MIN && v <= X_COORD_MAX;
}

bool is_size(int v)
{
  return v >= 1 && v <= X_SIZE_MAX;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  fuzz_support::start_wm();
  char name[] = "/tmp/fuzz-state-XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0)
    abort();
  close(fd);
  state_file = name;
  atexit([] { unlink(state_file.c_str()); });
  return 0;
}

// The input is the file after its version line: records, global lines and anything else.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  FILE *f = fopen(state_file.c_str(), "w");
  if (f == nullptr)
    abort();
  fprintf(f, "[TARQ_VERSION] %s\n", get_version_string());
  fwrite(data, 1, size, f);
  fclose(f);
  free_window_states();
  LoadWindowStates(state_file.data());
  for (int i = 0; i < num_match; i++) {
    const Match &m = matches[i];
    for (int v : {m.x, m.y, m.x_max, m.y_max, m.icon_x, m.icon_y, m.max_x_offset, m.max_y_offset})
      check(is_coordinate(v));
    for (int v : {m.w, m.h, m.w_max, m.h_max})
      check(is_size(v));
    check(m.width_defect_max >= 0 && m.width_defect_max <= X_SIZE_MAX);
    check(m.height_defect_max >= 0 && m.height_defect_max <= X_SIZE_MAX);
    check(m.gravity >= ForgetGravity && m.gravity <= StaticGravity);
    check(m.desktop > INT_MIN && m.desktop < INT_MAX);
    check(m.layer >= 0 && m.default_layer >= 0);
    check(m.placed_by_button >= 0 && m.placed_by_button <= 255);
    check(m.ewmh_hint_desktop <= 0xffffffffUL);
    check(m.wm_command_count >= 0);
    for (int k = 0; k < m.wm_command_count; k++)
      check(m.wm_command[k] != nullptr);
    // the window manager's own bookkeeping is never taken from a file
    check(!m.flags.has_title && !m.flags.is_mapped && !m.flags.is_tear_off_menu &&
          !m.flags.is_scheduled_for_destroy && !m.flags.is_icon_ours && !m.flags.is_pixmap_ours);
    for (unsigned v : {m.flags.has_ewmh_init_wm_desktop, m.flags.has_ewmh_init_hidden_state,
                       m.flags.has_ewmh_init_maxhoriz_state, m.flags.has_ewmh_init_maxvert_state,
                       m.flags.has_ewmh_init_shaded_state, m.flags.has_ewmh_init_sticky_state})
      check(v <= 2);
  }
  free_window_states();
  return 0;
}
