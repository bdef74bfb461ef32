// The banner's built-in picture, drawn from a small letter grid: a panel with a light frame and the word TARQ with a shadow.
#include "banner_picture.h"

namespace {

// 5x7 letter shapes, scaled up when drawn.
const char *const letters[4][7] = {
	{"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."},
	{".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},
	{"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"},
	{".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"},
};
const int scale = 12, gap = 24, shadow = 4;
// Four letters of 60 pixels and three gaps of 24 make 312.
const int word_width = 4 * 5 * scale + 3 * gap;
const int x0 = (BANNER_WIDTH - word_width) / 2, y0 = (BANNER_HEIGHT - 7 * scale) / 2;

bool letter_at(int x, int y)
{
	x -= x0;
	y -= y0;
	// Keeps the indexes below in range: the largest x, 311, gives letter 3 and column 4.
	if (x < 0 || y < 0 || y >= 7 * scale || x >= word_width)
	{
		return false;
	}
	// A letter and its gap take 84 pixels. x = 100 gives letter 1 and lx = 16, so column 1; an lx
	// of 60 or more lies in the gap.
	int cell = 5 * scale + gap;
	int l = x / cell, lx = x % cell;
	if (lx >= 5 * scale)
	{
		return false;
	}
	return letters[l][y / scale][lx / scale] == '#';
}

// ' ' panel, '.' frame, '#' letters, '+' their shadow.
char pixel(int x, int y)
{
	if (x < 4 || y < 4 || x >= BANNER_WIDTH - 4 || y >= BANNER_HEIGHT - 4)
	{
		return '.';
	}
	if (letter_at(x, y))
	{
		return '#';
	}
	// Tested after the letter itself, so the shadow shows only where no letter covers it, 4 pixels
	// right and down.
	if (letter_at(x - shadow, y - shadow))
	{
		return '+';
	}
	return ' ';
}

} // namespace

std::vector<std::string> banner_xpm_lines(void)
{
	// The XPM header gives width, height, 4 colours and 1 character per pixel; the colour lines
	// must define each character pixel returns.
	std::vector<std::string> v = {std::to_string(BANNER_WIDTH) + " " + std::to_string(BANNER_HEIGHT) + " 4 1",
		"  c #1e2a44", ". c #8a9cc8", "# c #f2f2f2", "+ c #0c101c"};
	for (int y = 0; y < BANNER_HEIGHT; y++)
	{
		std::string row(BANNER_WIDTH, ' ');
		for (int x = 0; x < BANNER_WIDTH; x++)
		{
			row[x] = pixel(x, y);
		}
		v.push_back(row);
	}
	return v;
}

std::vector<unsigned char> banner_bitmap_bits(void)
{
	// Rows are padded to whole bytes.
	int stride = (BANNER_WIDTH + 7) / 8;
	std::vector<unsigned char> bits((size_t)stride * BANNER_HEIGHT, 0);
	for (int y = 0; y < BANNER_HEIGHT; y++)
	{
		for (int x = 0; x < BANNER_WIDTH; x++)
		{
			char c = pixel(x, y);
			if (c == ' ' || c == '+')
			{
				// The lowest bit is the leftmost pixel, as X bitmaps require: x = 10 sets bit 2 of
				// byte 1.
				bits[(size_t)y * stride + x / 8] |= (unsigned char)(1u << (x % 8));
			}
		}
	}
	return bits;
}
