// Tests of the image loaders: PNG, XPM, SVG and bitmap files to ARGB data and pixmaps, silent failures, size limits and cursors.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "picture_env.h"

#include <X11/Xcursor/Xcursor.h>
#include <X11/xpm.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Picture.h"
#include "PictureImageLoader.h"

using namespace pictures_test;

namespace {

// The sanitizers' allocation hooks, present only in a sanitized build.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void *, size_t),
                                                         void (*)(const volatile void *)) __attribute__((weak));

std::atomic<size_t> largest_allocation{0};

void note_allocation(const volatile void *, size_t size)
{
  size_t seen = largest_allocation.load();
  while (size > seen && !largest_allocation.compare_exchange_weak(seen, size)) {
  }
}

void note_free(const volatile void *) {}

// The largest single allocation fn makes, or SIZE_MAX where the build has no allocation hooks.
template <typename F> size_t largest_allocation_of(F fn)
{
  static const bool hooked = __sanitizer_install_malloc_and_free_hooks != nullptr &&
                             __sanitizer_install_malloc_and_free_hooks(note_allocation, note_free) != 0;
  largest_allocation = 0;
  fn();
  return hooked ? largest_allocation.load() : SIZE_MAX;
}

// The XPM loader refuses the file at path without allocating for what its values ask (what names the case).
void expect_xpm_refused_unallocated(Display *dpy, const std::string &path, const std::string &what)
{
  uint32_t *data = nullptr;
  int w, h;
  int rc = 1;
  std::string p = path;
  size_t largest = largest_allocation_of([&] { rc = PImageLoadXpm(dpy, p.data(), &data, &w, &h); });
  EXPECT_EQ(rc, 0) << what;
  EXPECT_EQ(data, nullptr) << what;
  if (largest != SIZE_MAX) {
    EXPECT_LT(largest, (size_t)1 << 24) << what;
  }
}

// ARGB data of a file through the loader table, or an empty vector.
std::vector<uint32_t> argb_of(Display *dpy, const std::string &path, int *w, int *h)
{
  uint32_t *data = nullptr;
  std::string p = path;
  if (!PImageLoadArgbDataFromFile(dpy, p.data(), &data, w, h))
    return {};
  std::vector<uint32_t> v(data, data + (size_t)*w * *h);
  free(data);
  return v;
}

const char *xpm_with_none = "/* XPM */\n"
                            "static char *x[] = {\n"
                            "\"3 1 3 1\",\n"
                            "\"r c red\",\n"
                            "\"g c #00ff00\",\n"
                            "\". c None\",\n"
                            "\"rg.\"\n"
                            "};\n";

// A 16 x 8 document: red left half, blue right half.
const char *svg_halves = "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='8'>"
                         "<rect x='0' y='0' width='8' height='8' fill='#ff0000'/>"
                         "<rect x='8' y='0' width='8' height='8' fill='#0000ff'/>"
                         "</svg>";

const char *xbm_2x2 = "#define t_width 2\n#define t_height 2\n"
                      "static unsigned char t_bits[] = {\n   0x01, 0x02};\n";

std::vector<unsigned char> bytes_of(const std::string &s)
{
  return std::vector<unsigned char>(s.begin(), s.end());
}

enum Colour { RED, BLUE, CLEAR, OTHER };

Colour classify(uint32_t p)
{
  uint32_t a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
  if (a < 20)
    return CLEAR;
  if (a > 230 && r > 230 && g < 25 && b < 25)
    return RED;
  if (a > 230 && b > 230 && g < 25 && r < 25)
    return BLUE;
  return OTHER;
}

TEST(ImageSize, RangesAndProductIn64Bits)
{
  EXPECT_EQ(PImageCheckSize(1, 1), 1);
  EXPECT_EQ(PImageCheckSize(32767, 1), 1);
  EXPECT_EQ(PImageCheckSize(0, 5), 0);
  EXPECT_EQ(PImageCheckSize(5, -1), 0);
  EXPECT_EQ(PImageCheckSize(32768, 1), 0);
  // 30000 x 30000 pixels of four bytes do not fit the allocator's int; in 32 bits the product
  // would wrap and look small.
  EXPECT_EQ(PImageCheckSize(30000, 30000), 0);
  EXPECT_EQ(PImageCheckSize(0x10000 + 1, 0x10000 + 1), 0);
  // At most 8192 x 8192 pixels, in whatever shape.
  EXPECT_EQ(PImageCheckSize(8192, 8192), 1);
  EXPECT_EQ(PImageCheckSize(32767, 2048), 1);
  EXPECT_EQ(PImageCheckSize(8193, 8192), 0);
  EXPECT_EQ(PImageCheckSize(16384, 8191), 0);
}

TEST(PngLoader, ReadsEveryColourTypeAsArgb)
{
  with_library(Server::Render24, [](Display *dpy) {
    TempDir dir;
    int w, h;
    write_png(dir.file("rgba.png"), 2, 1, {0x80102030, 0xff405060});
    EXPECT_EQ(argb_of(dpy, dir.file("rgba.png"), &w, &h), (std::vector<uint32_t>{0x80102030, 0xff405060}));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    write_bytes(dir.file("grey.png"), png_grey_bytes(2, 1, {0x00, 0x7f}));
    EXPECT_EQ(argb_of(dpy, dir.file("grey.png"), &w, &h), (std::vector<uint32_t>{0xff000000, 0xff7f7f7f}));
    write_bytes(dir.file("pal.png"),
                png_palette_bytes(3, 1, {0xff0000, 0x00ff00}, {0x00, 0x80}, {0, 1, 1}));
    EXPECT_EQ(argb_of(dpy, dir.file("pal.png"), &w, &h),
              (std::vector<uint32_t>{0x00ff0000, 0x8000ff00, 0x8000ff00}));
  });
}

// A corrupt or truncated image fails like a missing one: null, nothing printed, and the process
// goes on (libpng's own error path would end it).
TEST(Loaders, BrokenFilesFailSilently)
{
  with_library(Server::Render24, [](Display *dpy) {
    TempDir dir;
    std::vector<uint32_t> px(64 * 64);
    for (size_t i = 0; i < px.size(); i++)
      px[i] = 0xff000000u | (uint32_t)(i * 2654435761u >> 8);
    std::vector<unsigned char> good = png_bytes(64, 64, px);
    std::vector<unsigned char> truncated(good.begin(), good.begin() + good.size() / 2);
    std::vector<unsigned char> bad_crc = good;
    bad_crc[good.size() / 2] ^= 0x55;
    struct Case
    {
      const char *name;
      std::vector<unsigned char> bytes;
    } cases[] = {
      {"truncated.png", truncated},
      {"badcrc.png", bad_crc},
      {"headeronly.png", png_header_only(4, 4)},
      {"empty.png", {}},
      {"broken.xpm", bytes_of("/* XPM */\nstatic char *x[] = {\n\"3 x\"\n};\n")},
      {"garbage.svg", bytes_of("<svg xmlns='http://www.w3.org/2000/svg' wid")},
      {"sizeless.svg", bytes_of("<svg xmlns='http://www.w3.org/2000/svg'/>")},
    };
    for (auto &c : cases) {
      std::string path = dir.file(c.name);
      write_bytes(path, c.bytes);
      testing::internal::CaptureStderr();
      TarqPicture *p = PCacheTarqPicture(dpy, root_of(dpy), nullptr, path.data(), attrs());
      std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(p, nullptr) << c.name;
      EXPECT_EQ(err, "") << c.name;
      EXPECT_EQ(TarqPictureList, nullptr) << c.name;
    }
    // The good file still loads afterwards.
    write_bytes(dir.file("good.png"), good);
    std::string path = dir.file("good.png");
    TarqPicture *p = PCacheTarqPicture(dpy, root_of(dpy), nullptr, path.data(), attrs());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->width, 64u);
    PDestroyTarqPicture(dpy, p);
  });
}

// Only a regular file is read as an image: a device without end (/dev/zero), a directory or a pipe is refused at
// once by every reader (pixmaps, pictures, cursors), where a loader would read it for ever.
TEST(Loaders, OnlyARegularFileIsRead)
{
  with_library(Server::Render24, [](Display *dpy) {
    TempDir dir;
    std::string fifo = dir.file("fifo.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::string> names = {"/dev/zero", dir.path(), fifo, ":32x32:/dev/zero"};
    for (const std::string &name : names) {
      std::vector<char> path(name.begin(), name.end());
      path.push_back(0);
      EXPECT_EQ(PCacheTarqPicture(dpy, root_of(dpy), nullptr, path.data(), attrs()), nullptr) << name;
      EXPECT_EQ(PImageLoadCursorFromFile(dpy, root_of(dpy), path.data(), 0, 0), (Cursor)None) << name;
    }
  });
}

// Sizes come from the file: a header that claims a huge image is refused before anything is
// allocated for it.
TEST(Loaders, HugeSizesAreRefused)
{
  with_library(Server::Render24, [](Display *dpy) {
    TempDir dir;
    for (auto wh : {std::pair<uint32_t, uint32_t>{100000, 10}, {30000, 30000}, {65537, 65537}}) {
      std::string path = dir.file("huge.png");
      write_bytes(path, png_header_only(wh.first, wh.second));
      uint32_t *data = nullptr;
      int w, h;
      EXPECT_EQ(PImageLoadPng(dpy, path.data(), &data, &w, &h), 0) << wh.first << "x" << wh.second;
      EXPECT_EQ(data, nullptr);
    }
    // An XPM whose values ask for more text than the file holds is refused before libXpm
    // allocates for them (gigabytes for these few bytes).
    for (const char *values : {"3 2 3 2684354551", "30000 30000 1 1", "2 2 100000000 1"}) {
      std::string path = dir.file("huge.xpm");
      write_text(path, std::string("/* XPM */\nstatic char *x[] = {\n\"") + values +
                           "\",\n\"  c None\",\n\". c #ff0000\",\n\" .\",\n\". \"};\n");
      uint32_t *data = nullptr;
      int w, h;
      EXPECT_EQ(PImageLoadXpm(dpy, path.data(), &data, &w, &h), 0) << values;
      EXPECT_EQ(data, nullptr);
    }
    write_text(dir.file("icon.svg"), svg_halves);
    uint32_t *data = nullptr;
    int w, h;
    for (const char *opts : {":40000x40000:", ":-2147483648x5:", ":0x2147483647:", ":14444x28888:"}) {
      std::string big = opts + dir.file("icon.svg");
      EXPECT_EQ(PImageLoadSvg(dpy, big.data(), &data, &w, &h), 0) << opts;
    }
    // Offsets that add up beyond any int move the drawing out of the image.
    std::string far = ":+2000000000+0+2000000000+0+2000000000-2000000000:" + dir.file("icon.svg");
    ASSERT_EQ(PImageLoadSvg(dpy, far.data(), &data, &w, &h), 1);
    EXPECT_EQ(data[0] >> 24, 0u);
    free(data);
    // So do X bitmaps, whose header alone gives the size: a width with no bits at all reads as a valid file.
    std::string wide_bits = "static unsigned char f_bits[] = {";
    for (int i = 0; i < 5000; i++)
      wide_bits += "0x00,";
    wide_bits += "};\n";
    for (auto header : {std::make_pair("2147483647", "32"), {"-1", "2147483647"}, {"2147483647", "2147483647"},
                        {"40000", "1"}}) {
      std::string path = dir.file("huge.xbm");
      write_text(path, std::string("#define f_width ") + header.first + "\n#define f_height " + header.second +
                           "\n" + (std::string(header.first) == "40000" ? wide_bits : "static char f_bits[] = {};\n"));
      Pixmap bm = 5, bmask = 6, balpha = 7;
      int depth = 3;
      w = h = 1;
      EXPECT_EQ(PImageLoadPixmapFromFile(dpy, root_of(dpy), path.data(), &bm, &bmask, &balpha, &w, &h, &depth,
                                         nullptr, nullptr, nullptr, attrs()),
                0)
          << header.first << "x" << header.second;
      EXPECT_EQ(bm, (Pixmap)None);
      EXPECT_EQ(w + h + depth, 0);
      XSync(dpy, False);
    }
    // Icon data handed in by clients goes through the same check.
    Pixmap pm = None, mask = None, alpha = None;
    uint32_t one = 0xffffffff;
    EXPECT_EQ(PImageCreatePixmapFromArgbData(dpy, root_of(dpy), &one, 0, 40000, 40000, &pm, &mask,
                                             &alpha, nullptr, nullptr, nullptr, attrs()),
              0);
    EXPECT_EQ(pm, (Pixmap)None);
  });
}

// A picture of an accepted size that memory cannot hold is refused like a bad file: the allocation
// of its pixels ended the whole process before.
TEST(Loaders, APictureMemoryCannotHoldIsRefused)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's own memory map does not run under an address space limit";
#endif
  with_library(Server::Render24, [](Display *dpy) {
    TempDir dir;
    write_text(dir.file("icon.svg"), svg_halves);
    std::string svg = ":8192x8192:" + dir.file("icon.svg");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // room for what the process holds and the libraries' own work, not for 256 MB of pixels
      long vm_kb = 0;
      if (FILE *f = fopen("/proc/self/status", "r")) {
        char line[256];
        while (fgets(line, sizeof line, f))
          sscanf(line, "VmSize: %ld kB", &vm_kb);
        fclose(f);
      }
      struct rlimit limit = {(rlim_t)(vm_kb + 128 * 1024) * 1024, (rlim_t)(vm_kb + 128 * 1024) * 1024};
      if (vm_kb == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
        _exit(3);
      uint32_t *data = nullptr;
      int w, h;
      int svg_ok = PImageLoadSvg(dpy, svg.data(), &data, &w, &h);
      _exit(svg_ok == 0 && data == nullptr ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  });
}

// The values of an XPM are checked against the file's size wherever they stand, also past a header longer than
// the first block read: libXpm allocates for them before it finds that the pixels are not there.
TEST(Loaders, XpmValuesAfterALongCommentAreChecked)
{
  with_library(Server::Render24, [](Display *dpy) {
    TempDir dir;
    // the comment's length puts the values past the first 4096 bytes, or the first 4096 bytes' end within them
    for (auto [values, comment] : {std::pair<const char *, size_t>{"30000 30000 1 1", 6000},
                                   {"3 2 3 2684354551", 6000}, {"3 2 3 2684354551", 4048}}) {
      std::string path = dir.file("late.xpm");
      write_text(path, "/* XPM */\nstatic char *x[] = {\n/* " + std::string(comment, '-') + " */\n\"" + values +
                           "\",\n\"  c None\",\n\". c #ff0000\",\n\" .\",\n\". \"};\n");
      expect_xpm_refused_unallocated(dpy, path, std::string(values) + " after " + std::to_string(comment));
    }
    // the same long comment before values that fit: the image loads
    std::string path = dir.file("fine.xpm");
    write_text(path, "/* XPM */\nstatic char *x[] = {\n/* " + std::string(6000, '-') +
                         " */\n\"2 1 2 1\",\n\"  c None\",\n\". c #ff0000\",\n\" .\"};\n");
    int w = 0, h = 0;
    EXPECT_EQ(argb_of(dpy, path, &w, &h), (std::vector<uint32_t>{0x00000000, 0xffff0000}));
  });
}

// libXpm takes any blank between the values, a line's end among them: the check reads them alike, and values
// that ask for more than the file holds are refused whatever blanks part them.
TEST(Loaders, XpmValuesPartedByAnyBlankAreChecked)
{
  with_library(Server::Render24, [](Display *dpy) {
    TempDir dir;
    for (const char *values : {"30000\n30000 1 1", "30000 30000\r\n1 1", "2 2\f100000000 1", "3 2 3\v2684354551",
                               "\n 30000 30000 1 1"}) {
      std::string path = dir.file("parted.xpm");
      write_text(path, std::string("/* XPM */\nstatic char *x[] = {\n\"") + values +
                           "\",\n\"  c None\",\n\". c #ff0000\",\n\" .\",\n\". \"};\n");
      expect_xpm_refused_unallocated(dpy, path, values);
    }
    // values that fit, parted by a line's end: the image loads
    std::string path = dir.file("fine.xpm");
    write_text(path, "/* XPM */\nstatic char *x[] = {\n\"2 1\n2 1\",\n\"  c None\",\n\". c #ff0000\",\n\" .\"};\n");
    int w = 0, h = 0;
    EXPECT_EQ(argb_of(dpy, path, &w, &h), (std::vector<uint32_t>{0x00000000, 0xffff0000}));
  });
}

// The check of an XPM's values reads no more than the start of a huge file, which it would otherwise hold in
// memory whole: a file of the oldest form (and an X bitmap, which looks like one) is looked at past its first
// block. The values of the oldest form are its first lines, so a picture of that form larger than what is read
// still loads; values that a comment longer than any header puts out of sight are refused.
TEST(Loaders, TheXpmCheckReadsOnlyTheStartOfAHugeFile)
{
  with_library(Server::Render24, [](Display *dpy) {
    TempDir dir;
    // 64 MiB of zeros after the text, without taking the room on the disk
    auto huge = [&](const std::string &name, const std::string &text) {
      std::string path = dir.file(name);
      write_text(path, text);
      EXPECT_EQ(truncate(path.c_str(), (off_t)64 << 20), 0);
      return path;
    };
    struct Case {
      const char *what;
      std::string path;
    } cases[] = {
        {"an X bitmap", huge("bits.xbm", "#define f_width 8\n#define f_height 1\nstatic char f_bits[] = {0x01};\n")},
        {"values past a comment that runs on",
         huge("late.xpm", "/* XPM */\nstatic char *x[] = {\n/* " + std::string(6000, '-') + "\n")},
    };
    for (const Case &c : cases) {
      expect_xpm_refused_unallocated(dpy, c.path, c.what);
    }
    // a picture of the oldest form larger than the start that is read
    std::string xpm1 = "#define p_format 1\n#define p_width 1100\n#define p_height 1000\n#define p_ncolors 2\n"
                       "#define p_chars_per_pixel 1\nstatic char *p_colors[] = {\n\".\", \"#ff0000\",\n\"o\", \"None\"\n};\n"
                       "static char *p_pixels[] = {\n";
    for (int y = 0; y < 1000; y++) {
      xpm1 += "\"o" + std::string(1099, '.') + (y + 1 < 1000 ? "\",\n" : "\"\n");
    }
    xpm1 += "};\n";
    ASSERT_GT(xpm1.size(), (size_t)1 << 20);
    std::string path = dir.file("big1.xpm");
    write_text(path, xpm1);
    uint32_t *data = nullptr;
    int w = 0, h = 0;
    ASSERT_EQ(PImageLoadXpm(dpy, path.data(), &data, &w, &h), 1);
    EXPECT_EQ(w, 1100);
    EXPECT_EQ(h, 1000);
    EXPECT_EQ(data[0], 0x00000000u);
    EXPECT_EQ(data[1], 0xffff0000u);
    EXPECT_EQ(data[1100 * 1000 - 1], 0xffff0000u);
    free(data);
  });
}

TEST(Loaders, ExtensionPicksTheFirstLoaderAndOthersFollow)
{
  with_library(Server::Render24, [](Display *dpy) {
    TempDir dir;
    int w, h;
    // A PNG under other names: the extension is only the first guess.
    for (const char *name : {"logo.xpm", "icon.PNG", "p"}) {
      write_png(dir.file(name), 1, 1, {0xff123456});
      EXPECT_EQ(argb_of(dpy, dir.file(name), &w, &h), std::vector<uint32_t>{0xff123456}) << name;
    }
    write_text(dir.file("x.xpm"), xpm_with_none);
    EXPECT_EQ(argb_of(dpy, dir.file("x.xpm"), &w, &h),
              (std::vector<uint32_t>{0xffff0000, 0xff00ff00, 0x00000000}));
  });
}

TEST(Loaders, BitmapFileGivesDepthOneWithoutMask)
{
  with_library(Server::Render24, [](Display *dpy) {
    TempDir dir;
    std::string path = dir.file("t.xbm");
    write_text(path, xbm_2x2);
    Pixmap pm, mask = 12345, alpha = None;
    int w, h, depth;
    ASSERT_EQ(PImageLoadPixmapFromFile(dpy, root_of(dpy), path.data(), &pm, &mask, &alpha, &w, &h,
                                       &depth, nullptr, nullptr, nullptr, attrs()),
              1);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(mask, (Pixmap)None);
    EXPECT_EQ(pixel_at(dpy, pm, 0, 0), 1u);
    EXPECT_EQ(pixel_at(dpy, pm, 1, 0), 0u);
    EXPECT_EQ(pixel_at(dpy, pm, 1, 1), 1u);
    XFreePixmap(dpy, pm);
  });
}

TEST(Loaders, MissingFileClearsEveryOutput)
{
  with_library(Server::Render24, [](Display *dpy) {
    char path[] = "/nonexistent/none.png";
    Pixmap pm = 7, mask = 8, alpha = 9;
    int w = 1, h = 2, depth = 3, n = 4, no_limit = 0;
    Pixel dummy = 0;
    Pixel *pixels = &dummy;
    EXPECT_EQ(PImageLoadPixmapFromFile(dpy, root_of(dpy), path, &pm, &mask, &alpha, &w, &h, &depth,
                                       &n, &pixels, &no_limit, attrs()),
              0);
    EXPECT_EQ(pm, (Pixmap)None);
    EXPECT_EQ(mask, (Pixmap)None);
    EXPECT_EQ(alpha, (Pixmap)None);
    EXPECT_EQ(w + h + depth + n, 0);
    EXPECT_EQ(pixels, nullptr);
  });
}

// Callers that want no mask or alpha pass null for them, on success and on failure alike.
TEST(Loaders, NullMaskAndAlphaAreNeverWritten)
{
  with_library(Server::Render24, [](Display *dpy) {
    TempDir dir;
    std::string xbm = dir.file("t.xbm");
    write_text(xbm, xbm_2x2);
    char missing[] = "/nonexistent/none.png";
    Pixmap pm = None;
    int w, h, depth;
    ASSERT_EQ(PImageLoadPixmapFromFile(dpy, root_of(dpy), xbm.data(), &pm, nullptr, nullptr, &w, &h, &depth,
                                       nullptr, nullptr, nullptr, attrs()),
              1);
    XFreePixmap(dpy, pm);
    EXPECT_EQ(PImageLoadPixmapFromFile(dpy, root_of(dpy), missing, &pm, nullptr, nullptr, &w, &h, &depth, nullptr,
                                       nullptr, nullptr, attrs()),
              0);
    EXPECT_EQ(pm, (Pixmap)None);
  });
}

// The mask/alpha decision: holes alone make a mask; partial alpha makes an alpha pixmap and no
// mask, unless alpha is refused, when the threshold (above 130) cuts it into the mask.
struct AlphaCase
{
  const char *name;
  Server server;
  uint32_t second_pixel;
  unsigned load_mask;
  bool want_mask, want_alpha;
  unsigned long mask_bit; // of the second pixel, when a mask is made
};

class AlphaDecision : public ::testing::TestWithParam<AlphaCase>
{
};

TEST_P(AlphaDecision, MaskOrAlpha)
{
  const AlphaCase c = GetParam();
  with_library(c.server, [&](Display *dpy) {
    TempDir dir;
    std::string path = dir.file("a.png");
    write_png(path, 2, 1, {0xffff0000, c.second_pixel});
    Pixmap pm = None, mask = None, alpha = None;
    int w, h, depth;
    ASSERT_EQ(PImageLoadPixmapFromFile(dpy, root_of(dpy), path.data(), &pm, &mask, &alpha, &w, &h,
                                       &depth, nullptr, nullptr, nullptr, attrs(c.load_mask)),
              1);
    EXPECT_EQ(mask != None, c.want_mask);
    EXPECT_EQ(alpha != None, c.want_alpha);
    EXPECT_EQ(rgb_at(dpy, pm, 0, 0), 0xff0000u);
    if (mask != None) {
      EXPECT_EQ(pixel_at(dpy, mask, 0, 0), 1u);
      EXPECT_EQ(pixel_at(dpy, mask, 1, 0), c.mask_bit);
      XFreePixmap(dpy, mask);
    }
    if (alpha != None) {
      EXPECT_EQ(pixel_at(dpy, alpha, 0, 0), 255u);
      EXPECT_EQ(pixel_at(dpy, alpha, 1, 0), c.second_pixel >> 24);
      XFreePixmap(dpy, alpha);
    }
    XFreePixmap(dpy, pm);
  });
}

const AlphaCase alpha_cases[] = {
  {"HolesGiveAMask", Server::Render24, 0x0000ff00, 0, true, false, 0},
  {"HalfAlphaGivesAlpha", Server::Render24, 0x8000ff00, 0, false, true, 0},
  {"HalfAlphaWithoutRender", Server::NoRender24, 0x8000ff00, 0, false, true, 0},
  {"NoAlphaCutsAt130", Server::Render24, 0x8000ff00, PICT_LOAD_NO_ALPHA, true, false, 0},
  {"NoAlphaKeeps131", Server::Render24, 0x8300ff00, PICT_LOAD_NO_ALPHA, false, false, 0},
  {"OpaqueGivesNeither", Server::Render24, 0xff00ff00, 0, false, false, 0},
};

INSTANTIATE_TEST_SUITE_P(Png, AlphaDecision, ::testing::ValuesIn(alpha_cases),
                         [](const testing::TestParamInfo<AlphaCase> &i) { return i.param.name; });

TEST(Loaders, MonochromeLoadIsDepthOneByBrightness)
{
  with_library(Server::Render24, [](Display *dpy) {
    TempDir dir;
    std::string path = dir.file("m.png");
    write_png(path, 3, 1, {0xffffffff, 0xff202020, 0x00ffffff});
    Pixmap pm = None, mask = None, alpha = None;
    int w, h, depth;
    ASSERT_EQ(PImageLoadPixmapFromFile(dpy, root_of(dpy), path.data(), &pm, &mask, &alpha, &w, &h,
                                       &depth, nullptr, nullptr, nullptr, attrs(PICT_LOAD_MONOCHROME)),
              1);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(pixel_at(dpy, pm, 0, 0), 1u);
    EXPECT_EQ(pixel_at(dpy, pm, 1, 0), 0u);
    ASSERT_NE(mask, (Pixmap)None);
    EXPECT_EQ(pixel_at(dpy, mask, 2, 0), 0u);
    XFreePixmap(dpy, pm);
    XFreePixmap(dpy, mask);
    if (alpha != None)
      XFreePixmap(dpy, alpha);
  });
}

// SVG rendering options: sizes, mirroring, scaling, rotation, transposition and offsets.
struct SvgCase
{
  const char *name;
  const char *options; // null: no options
  int w, h;
  // Expected colours at a few points.
  std::vector<std::pair<std::pair<int, int>, Colour>> points;
};

class SvgOptions : public ::testing::TestWithParam<SvgCase>
{
};

TEST_P(SvgOptions, SizeAndDrawing)
{
  const SvgCase c = GetParam();
  with_library(Server::Render24, [&](Display *dpy) {
    TempDir dir;
    write_text(dir.file("icon.svg"), svg_halves);
    std::string path = c.options ? std::string(":") + c.options + ":" + dir.file("icon.svg") : dir.file("icon.svg");
    uint32_t *data = nullptr;
    int w = 0, h = 0;
    ASSERT_EQ(PImageLoadSvg(dpy, path.data(), &data, &w, &h), 1);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    for (auto &pt : c.points) {
      int x = pt.first.first, y = pt.first.second;
      ASSERT_LT(x, w);
      ASSERT_LT(y, h);
      EXPECT_EQ(classify(data[(size_t)y * w + x]), pt.second)
        << "at " << x << "," << y << " value " << std::hex << data[(size_t)y * w + x];
    }
    free(data);
  });
}

const SvgCase svg_cases[] = {
  {"Natural", nullptr, 16, 8, {{{2, 4}, RED}, {{13, 4}, BLUE}}},
  {"Size", "32x32", 32, 32, {{{4, 16}, RED}, {{27, 16}, BLUE}, {{4, 1}, RED}}},
  {"AspectFromWidth", "32x0", 32, 16, {{{4, 8}, RED}, {{27, 8}, BLUE}}},
  {"AspectFromHeight", "0x16", 32, 16, {{{4, 8}, RED}, {{27, 8}, BLUE}}},
  {"MirroredLeftToRight", "-16x8", 16, 8, {{{2, 4}, BLUE}, {{13, 4}, RED}}},
  {"Transposed", "!", 8, 16, {{{4, 2}, RED}, {{4, 13}, BLUE}}},
  {"RotatedClockwise", "16x16@90", 16, 16, {{{8, 3}, RED}, {{8, 12}, BLUE}}},
  {"HalfSizeDrawing", "/2", 16, 8, {{{1, 1}, CLEAR}, {{5, 4}, RED}, {{10, 4}, BLUE}, {{14, 4}, CLEAR}}},
  {"HalfWidthOnly", "/2x", 16, 8, {{{1, 4}, CLEAR}, {{6, 0}, RED}, {{10, 7}, BLUE}, {{14, 4}, CLEAR}}},
  {"DoubledDrawingMoved", "*2+4+0", 16, 8, {{{10, 4}, RED}, {{13, 4}, BLUE}}},
  {"DivideByZeroIgnored", "/0", 16, 8, {{{2, 4}, RED}, {{13, 4}, BLUE}}},
  {"Offsets", "+5+3", 16, 8, {{{2, 4}, CLEAR}, {{6, 5}, RED}, {{14, 5}, BLUE}, {{8, 1}, CLEAR}}},
};

INSTANTIATE_TEST_SUITE_P(Svg, SvgOptions, ::testing::ValuesIn(svg_cases),
                         [](const testing::TestParamInfo<SvgCase> &i) { return i.param.name; });

namespace {

bool is_mapped(const char *library)
{
  FILE *f = fopen("/proc/self/maps", "r");
  if (f == nullptr)
    return false;
  char line[4096];
  bool found = false;
  while (!found && fgets(line, sizeof(line), f) != nullptr)
    found = strstr(line, library) != nullptr;
  fclose(f);
  return found;
}

} // namespace

// A program carries the SVG library (and the drawing and object libraries it brings) only from its first SVG
// image on: start-up and memory of programs that draw none stay free of it.
TEST(Loaders, TheSvgLibraryIsLoadedAtTheFirstSvgImage)
{
  with_library(Server::Render24, [&](Display *dpy) {
    EXPECT_FALSE(is_mapped("librsvg"));
    EXPECT_FALSE(is_mapped("libcairo"));
    TempDir dir;
    write_text(dir.file("icon.svg"), svg_halves);
    std::string path = dir.file("icon.svg");
    uint32_t *data = nullptr;
    int w = 0, h = 0;
    ASSERT_EQ(PImageLoadSvg(dpy, path.data(), &data, &w, &h), 1);
    free(data);
    EXPECT_TRUE(is_mapped("librsvg"));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 8);
  });
}

TEST(Cursors, FromXcursorAndImageFiles)
{
  with_library(Server::Render24, [](Display *dpy) {
    TempDir dir;
    XcursorImage *ci = XcursorImageCreate(4, 4);
    for (int i = 0; i < 16; i++)
      ci->pixels[i] = 0xff000000;
    ci->xhot = 1;
    ci->yhot = 1;
    XcursorImages *images = XcursorImagesCreate(1);
    images->images[0] = ci;
    images->nimage = 1;
    std::string xc = dir.file("arrow");
    ASSERT_TRUE(XcursorFilenameSaveImages(xc.c_str(), images));
    XcursorImagesDestroy(images);
    Cursor c = PImageLoadCursorFromFile(dpy, root_of(dpy), xc.data(), 100, 100);
    EXPECT_NE(c, (Cursor)None);
    XFreeCursor(dpy, c);

    write_png(dir.file("c.png"), 3, 3, std::vector<uint32_t>(9, 0x80ffffff));
    std::string png = dir.file("c.png");
    c = PImageLoadCursorFromFile(dpy, root_of(dpy), png.data(), -1, -1);
    EXPECT_NE(c, (Cursor)None);
    XFreeCursor(dpy, c);

    char missing[] = "/nonexistent/cursor.png";
    EXPECT_EQ(PImageLoadCursorFromFile(dpy, root_of(dpy), missing, 0, 0), (Cursor)None);
    XSync(dpy, False);
  });
}

TEST(Loaders, BuiltInXpmData)
{
  with_library(Server::Render24, [](Display *dpy) {
    const char *data[] = {"3 1 2 1", "r c red", ". c None", "r.r"};
    Pixmap pm = None, mask = None;
    int w, h, depth;
    ASSERT_EQ(PImageLoadPixmapFromXpmData(dpy, root_of(dpy), 0, (char **)data, &pm, &mask, &w, &h, &depth), 1);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(depth, (int)Pdepth);
    EXPECT_EQ(rgb_at(dpy, pm, 0, 0), 0xff0000u);
    ASSERT_NE(mask, (Pixmap)None);
    EXPECT_EQ(pixel_at(dpy, mask, 1, 0), 0u);
    XFreePixmap(dpy, pm);
    XFreePixmap(dpy, mask);
  });
}

} // namespace
