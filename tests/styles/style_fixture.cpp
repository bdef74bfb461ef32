// Shared helpers of the style tests: running style commands, reading the list, and window records without X.
#include "style_fixture.h"

#include <stdio.h>
#include <string.h>

#include "condrc.h"
#include "execcontext.h"
#include "functable.h"
#include "screen.h"

namespace styles_test {

// Matches the first word exactly, with case; a word outside the table runs no handler and the
// result is an empty string.
std::string run(const std::string &line, TarqWindow *fw)
{
	static const struct
	{
		const char *keyword;
		void (*handler)(F_CMD_ARGS);
	} commands[] = {
		{"Style", CMD_Style},
		{"WindowStyle", CMD_WindowStyle},
		{"FocusStyle", CMD_FocusStyle},
		{"DestroyStyle", CMD_DestroyStyle},
		{"DestroyWindowStyle", CMD_DestroyWindowStyle},
	};
	// Without a space, substr takes the whole line as keyword and the handler gets a null
	// argument. "Style " with a trailing space passes an empty string instead.
	size_t space = line.find(' ');
	std::string keyword = line.substr(0, space);
	std::vector<char> rest;
	if (space != std::string::npos)
	{
		rest.assign(line.begin() + (long)space + 1, line.end());
	}
	rest.push_back(0);
	exec_context_t exc;
	memset(&exc, 0, sizeof(exc));
	exc.w.fw = fw;
	cond_rc_t rc;
	memset(&rc, 0, sizeof(rc));

	// Google Test allows one stderr capture at a time, so run() must not be called while another
	// capture is open.
	testing::internal::CaptureStderr();
	for (const auto &c : commands)
	{
		if (keyword == c.keyword)
		{
			c.handler(&rc, &exc, (space != std::string::npos) ? rest.data() : nullptr);
		}
	}
	fflush(stderr);

	return testing::internal::GetCapturedStderr();
}

std::string run_all(const std::vector<std::string> &lines)
{
	std::string out;

	for (const auto &l : lines)
	{
		out += run(l);
	}

	return out;
}

std::string error_line(const std::string &function, const std::string &text)
{
	return "[tarq][" + function + "]: <<ERROR>> " + text + "\n";
}

std::string warning_line(const std::string &function, const std::string &text)
{
	return "[tarq][" + function + "]: <<WARNING>> " + text + "\n";
}

std::vector<std::string> list_names()
{
	std::vector<std::string> names;

	for (window_style *s = style_list_first(); s != nullptr; s = s->next)
	{
		char buf[32];

		snprintf(buf, sizeof(buf), "0x%lx", (unsigned long)s->id.window_id);
		names.push_back(s->id.flags.has_name ? std::string(s->id.name) : std::string(buf));
	}

	return names;
}

void clear_styles()
{
	// The head is read again on each pass because the entry just removed can't be used to step on.
	while (style_list_first() != nullptr)
	{
		remove_style_from_list(style_list_first(), 1);
	}
}

// fw points into the strings of this same object, so the record must not outlive it; a copy would
// point into the other object's strings, hence the deleted copy operations.
FakeWindow::FakeWindow(const std::string &cls, const std::string &res, Window client)
	: res_class(cls), res_name(res)
{
	memset(&fw, 0, sizeof(fw));
	fw.class_.res_class = res_class.empty() ? nullptr : res_class.data();
	fw.class_.res_name = res_name.empty() ? nullptr : res_name.data();
	fw.wins.client = client;
}

// Assigning a string may move its buffer, so all three pointers are taken again after the
// assignments.
void FakeWindow::set(const std::string &visible_name, const std::string &wm_name, const std::string &style_name)
{
	visible = visible_name;
	name = wm_name;
	style = style_name;
	fw.visible_name = visible.empty() ? nullptr : visible.data();
	fw.name.name = name.empty() ? nullptr : name.data();
	fw.style_name = style.empty() ? nullptr : style.data();
}

// Anything the lookup prints is captured and dropped, so it can't mix with the output tests
// compare.
Looked::Looked(TarqWindow *fw)
{
	testing::internal::CaptureStderr();
	lookup_style(fw, &s);
	testing::internal::GetCapturedStderr();
}

Looked::~Looked()
{
	free_looked_up_style(&s);
}

// Tests of the options count on these numbers: percentages are worked out from 1000x800, and
// StaysOnTop is expected to give layer 6.
void StyleTest::SetUp()
{
	clear_styles();
	Scr.MyDisplayWidth = 1000;
	Scr.MyDisplayHeight = 800;
	Scr.TopLayer = 6;
	Scr.DefaultLayer = 4;
	Scr.BottomLayer = 2;
}

void StyleTest::TearDown()
{
	clear_styles();
}

} // namespace styles_test
