// The drag source's four action cursors: a page with an arrow, alone or with a plus, a back arrow or a question mark beside it.
#include <string.h>

#include <vector>

#include "xdnd_source.h"

namespace {

// The page and arrow, 21 x 25.
const char *const page[25] = {
	"###########          ",
	"#        # #         ",
	"#        #  #        ",
	"#        #   #       ",
	"#        ######      ",
	"#             #      ",
	"#  #          #      ",
	"#  ##         #      ",
	"#  ###        #      ",
	"#  ####       #      ",
	"#  #####      #      ",
	"#  ######     #      ",
	"#  #######    #      ",
	"#  ########   #      ",
	"#  #####      #      ",
	"#  ## ##      #      ",
	"#  #   ##     #      ",
	"#       ##    #      ",
	"#        ##   #      ",
	"#         #   #      ",
	"#             #      ",
	"###############      ",
	"                     ",
	"                     ",
	"                     ",
};

// The signs beside the page, 7 x 7 from row 8 at column 21.
const char *const plus[7] = {"   #   ", "   #   ", "   #   ", "#######", "   #   ", "   #   ", "   #   "};
const char *const back[7] = {"  #    ", " ##    ", "#######", " ##    ", "  #    ", "       ", "       "};
const char *const question[7] = {" ##### ", "#     #", "     # ", "   ##  ", "   #   ", "       ", "   #   "};

struct Bits
{
	std::vector<unsigned char> image, mask;
};
Bits bits[4];

bool set_at(const char *const *sign, int w, int x, int y)
{
	if (x < 21)
	{
		return page[y][x] == '#';
	}
	int sx = x - 21, sy = y - 8;
	return sign && sx < w && sy >= 0 && sy < 7 && sign[sy][sx] == '#';
}

void build(Bits *b, int w, int h, const char *const *sign)
{
	int stride = (w + 7) / 8;
	b->image.assign((size_t)stride * h, 0);
	b->mask.assign((size_t)stride * h, 0);
	for (int y = 0; y < h; y++)
	{
		for (int x = 0; x < w; x++)
		{
			bool on = set_at(sign, 7, x, y);
			// the mask covers the picture with a margin of one pixel
			bool near = false;
			for (int dy = -1; dy <= 1 && !near; dy++)
			{
				for (int dx = -1; dx <= 1 && !near; dx++)
				{
					int nx = x + dx, ny = y + dy;
					near = nx >= 0 && ny >= 0 && nx < w && ny < h && set_at(sign, 7, nx, ny);
				}
			}
			if (on)
			{
				b->image[(size_t)y * stride + x / 8] |= (unsigned char)(1u << (x % 8));
			}
			if (near)
			{
				b->mask[(size_t)y * stride + x / 8] |= (unsigned char)(1u << (x % 8));
			}
		}
	}
}

struct Builder
{
	Builder()
	{
		build(&bits[0], 29, 25, plus);
		build(&bits[1], 21, 25, nullptr);
		build(&bits[2], 29, 25, back);
		build(&bits[3], 29, 25, question);
	}
} builder;

} // namespace

XdndCursor xdndCursors[] = {
	{29, 25, 10, 10, bits[0].image.data(), bits[0].mask.data(), "XdndActionCopy", None, None},
	{21, 25, 10, 10, bits[1].image.data(), bits[1].mask.data(), "XdndActionMove", None, None},
	{29, 25, 10, 10, bits[2].image.data(), bits[2].mask.data(), "XdndActionLink", None, None},
	{29, 25, 10, 10, bits[3].image.data(), bits[3].mask.data(), "XdndActionAsk", None, None},
	{0, 0, 0, 0, nullptr, nullptr, nullptr, None, None},
};
