// Shared helpers of the style tests: running style commands, reading the list, and window records without X.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "style.h"
#include "tarq.h"

namespace styles_test {

// Runs one style command line ("Style * Sticky", "FocusStyle ...", "DestroyStyle ...", "WindowStyle ..."
// with fw as the context window) and returns what it wrote to standard error.
std::string run(const std::string &line, TarqWindow *fw = nullptr);
// Runs each line in turn; the output of all of them.
std::string run_all(const std::vector<std::string> &lines);
// The line tarq_msg writes for an error or a warning of a function.
std::string error_line(const std::string &function, const std::string &text);
std::string warning_line(const std::string &function, const std::string &text);
// The identities of the list, in order ("0x<id>" for window ids).
std::vector<std::string> list_names();
// Empties the style list.
void clear_styles();

// A window record with names only, for matching and lookups; not linked into the window list.
struct FakeWindow
{
	TarqWindow fw;
	std::string res_class, res_name, visible, name, style;
	FakeWindow(const std::string &cls, const std::string &res = "", Window client = 0x100001);
	FakeWindow(const FakeWindow &) = delete;
	FakeWindow &operator=(const FakeWindow &) = delete;
	// Sets the texts given (an empty text leaves the field NULL).
	void set(const std::string &visible_name, const std::string &wm_name, const std::string &style_name);
};

// The effective style of a window, with the two texts the lookup copies released at the end.
struct Looked
{
	window_style s;
	explicit Looked(TarqWindow *fw);
	~Looked();
	Looked(const Looked &) = delete;
	Looked &operator=(const Looked &) = delete;
};

// Every test starts and ends with an empty style list and a 1000x800 screen.
class StyleTest : public testing::Test
{
protected:
	void SetUp() override;
	void TearDown() override;
};

} // namespace styles_test
