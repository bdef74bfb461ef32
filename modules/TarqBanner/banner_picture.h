// The banner's built-in picture: the word TARQ in large letters on a framed panel, as XPM data and as a bitmap.
#pragma once

#include <string>
#include <vector>

enum
{
	BANNER_WIDTH = 436,
	BANNER_HEIGHT = 157
};

// XPM lines: the header, the colours, then one line per row.
std::vector<std::string> banner_xpm_lines(void);
// X bitmap data, rows padded to whole bytes, lowest bit leftmost: set where the picture is dark.
std::vector<unsigned char> banner_bitmap_bits(void);
