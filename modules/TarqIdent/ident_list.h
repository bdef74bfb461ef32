// Window identification: the facts taken from a window's packets and the rows of the table shown for it.
#pragma once

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "vpacket.h"

// What the packets told about the identified window.
struct target_struct
{
	std::string res, class_name, name, icon_name;
	unsigned long id = 0, frame = 0;
	long frame_x = 0, frame_y = 0, frame_w = 0, frame_h = 0;
	long base_w = 0, base_h = 0, width_inc = 1, height_inc = 1;
	long desktop = 0, layer = 0;
	unsigned long gravity = 1;
	uint32_t flags[CWF_WORDS] = {0};
	long title_h = 0, border_w = 0;
	unsigned title_dir = 0;
	long ewmh_hint_layer = 0;
	unsigned long ewmh_hint_desktop = 0;
	long ewmh_window_type = 0;
};

// Fills t from a configure packet's body. The client's own increments are shown; below 1 they count as 1.
void target_from_packet(target_struct *t, const unsigned long *body);

// What the client's own properties say of its focus and aspect.
struct ClientFacts
{
	bool have_wm_hints = true;
	bool input = true;
	bool protocols_read = true;
	bool take_focus = false;
	bool have_aspect = false;
	int min_aspect_x = 0, min_aspect_y = 0, max_aspect_x = 0, max_aspect_y = 0;
};

typedef std::vector<std::pair<std::string, std::string>> IdentRows;

// The table's rows, label and value, in display order.
IdentRows MakeList(const target_struct &t, const ClientFacts &c, int screen_width, int screen_height);

// A text cut to at most 255 characters, as the packets' texts are kept.
std::string ident_text(const char *s);
