// Image loaders: XPM, SVG and PNG files to ARGB data, ARGB data to pixmaps, bitmaps, cursors and built-in XPM data.
#include "PictureImageLoader.h"

#include <X11/Xcursor/Xcursor.h>
#include <X11/xpm.h>
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "ColorUtils.h"
#include "tarqsys.h"
#include "Graphics.h"
#include "PictureBase.h"
#include "PictureColor.h"
#include "Strings.h"
#include "TRender.h"
#include "TShm.h"
#include "safemalloc.h"

namespace {

const PImageLoader Loaders[] = {
  {"xpm", PImageLoadXpm},
  {"svg", PImageLoadSvg},
  {"png", PImageLoadPng},
  {nullptr, nullptr},
};

// Only a regular file can hold an image: a device or a pipe given as an image (/dev/zero) would keep a
// loader reading for ever. The rendering options of an SVG (":32x32:file.svg") come before the file.
bool is_image_file(const char *path)
{
  const char *file = path;
  if (file[0] == ':') {
    const char *second = strchr(file + 1, ':');
    if (second != nullptr)
      file = second + 1;
  }
  struct stat st;
  return stat(file, &st) == 0 && S_ISREG(st.st_mode);
}

// Pixels with an alpha above this are drawn when there is no alpha pixmap to carry the rest.
constexpr int ALPHA_CUT_OFF = 130;

// Whether every width and height that an X bitmap's header defines passes the size check. The reader of the X
// library allocates what the header asks before it reads a bit, so a hostile size must not reach it. The lines
// are read as that reader reads them (in pieces of at most 254 bytes), and every definition counts, wherever it
// stands.
bool bitmap_sizes_ok(const char *path)
{
  FILE *f = fopen(path, "r");
  if (f == nullptr)
    return false;
  bool ok = true;
  char line[255];
  while (ok && fgets(line, sizeof(line), f) != nullptr) {
    char name[255];
    long long value;
    if (sscanf(line, "#define %254s %lld", name, &value) != 2)
      continue;
    const char *type = strrchr(name, '_');
    type = (type != nullptr) ? type + 1 : name;
    if (strcmp(type, "width") == 0 || strcmp(type, "height") == 0)
      ok = PImageCheckSize(value, 1) != 0;
  }
  fclose(f);
  return ok;
}

// The pixel array of a checked size, or null when memory is short: a picture that cannot be held is
// refused like a bad file rather than ending the process.
uint32_t *alloc_argb(int width, int height, bool zeroed = false)
{
  size_t n = (size_t)width * (size_t)height;
  return (uint32_t *)(zeroed ? calloc(n, sizeof(uint32_t)) : malloc(n * sizeof(uint32_t)));
}

} // namespace

int PImageCheckSize(long long width, long long height)
{
  if (width < 1 || height < 1 || width > PIMAGE_MAX_DIMENSION || height > PIMAGE_MAX_DIMENSION)
    return 0;
  if (width * height > PIMAGE_MAX_PIXELS)
    return 0;
  return 1;
}

/* ---------------------------------------------------------------------------------------------
 * Choice of loader
 */

int PImageLoadArgbDataFromFile(Display *dpy, char *path, uint32_t **argb_data, int *width,
                               int *height)
{
  if (path == nullptr || !is_image_file(path))
    return 0;
  size_t len = strlen(path);
  const char *ext = (len >= 4) ? path + len - 3 : nullptr;
  int tried = -1;
  if (ext != nullptr) {
    for (int i = 0; Loaders[i].extension != nullptr; i++) {
      if (StrEquals(Loaders[i].extension, ext)) {
        if (Loaders[i].func(dpy, path, argb_data, width, height))
          return 1;
        tried = i;
        break;
      }
    }
  }
  for (int i = 0; Loaders[i].extension != nullptr; i++) {
    if (i == tried)
      continue;
    if (Loaders[i].func(dpy, path, argb_data, width, height))
      return 1;
  }
  return 0;
}

/* ---------------------------------------------------------------------------------------------
 * XPM
 */

namespace {

// The word of text[at, n) that starts after any blanks (a NUL is no blank), and where it ends.
std::string_view xpm_word(const char *text, size_t n, size_t &at)
{
  while (at < n && isspace((unsigned char)text[at]))
    at++;
  size_t from = at;
  while (at < n && !isspace((unsigned char)text[at]))
    at++;
  return std::string_view(text + from, at - from);
}

// Reads a decimal number at text[at], after any blanks: libXpm takes a line's end or another blank between the
// values as it takes a space. Past the limit every value is refused alike, so the digits stop counting there.
// False when no digit stands there.
bool xpm_number(const char *text, size_t n, size_t &at, unsigned long long limit, unsigned long long &value)
{
  while (at < n && isspace((unsigned char)text[at]))
    at++;
  if (at >= n || text[at] < '0' || text[at] > '9')
    return false;
  value = 0;
  for (; at < n && text[at] >= '0' && text[at] <= '9'; at++)
    if (value <= limit)
      value = value * 10 + (unsigned long long)(text[at] - '0');
  return true;
}

// What the text of an XPM file says of its values (width, height, colours, chars per pixel): that they ask for
// no more text than the file holds (every colour names its chars-per-pixel characters and every pixel as many),
// that they ask for more, that they are not found, or that the text given ends before they do.
enum class XpmValues { fit, too_large, not_found, past_the_text };

// The most of a file the check reads. Every picture's values stand far before it; a file of gigabytes is not read
// into memory whole.
const size_t XPM_CHECK_MOST = (size_t)1 << 20;

// The values are found as libXpm finds them: from the #define lines of the oldest form, as the first string
// after the header's words (past the comments that start after them) of the C and Lisp forms, or as the line
// after the header of the plain form. head holds the first n bytes of a file of size bytes.
XpmValues check_xpm_values(const char *head, size_t n, unsigned long long size)
{
  unsigned long long v[4] = {0, 0, 0, 0};
  size_t at = 0;
  std::string_view first = xpm_word(head, n, at);
  if (first == "#define") {
    // "#define <name>_width 16" and the like, in any order
    static const char *const suffixes[] = {"_width", "_height", "_ncolors", "_chars_per_pixel"};
    for (at = 0; at < n;) {
      std::string_view w = xpm_word(head, n, at);
      if (w != "#define")
        continue;
      std::string_view name = xpm_word(head, n, at);
      unsigned long long value;
      if (!xpm_number(head, n, at, size, value))
        continue;
      for (int i = 0; i < 4; i++) {
        std::string_view suffix = suffixes[i];
        if (name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix)
          v[i] = value;
      }
    }
    // a later #define may still come, or a number go on; libXpm reads the values from the first lines, so at the
    // most the check reads, those found are taken
    if (n < size && n < XPM_CHECK_MOST)
      return XpmValues::past_the_text;
  } else {
    std::string_view second = xpm_word(head, n, at);
    enum { C, LISP, LINES } kind;
    if (second == "XPM")
      kind = C;
    else if (second == "XPM2") {
      size_t type_at = at;
      std::string_view type = xpm_word(head, n, type_at);
      kind = type == "C" ? C : type == "Lisp" ? LISP : LINES;
      if (kind != LINES)
        at = type_at;
    } else
      return at >= n && n < size ? XpmValues::past_the_text : XpmValues::not_found;
    if (kind == LINES) {
      // the rest of the header line is skipped; the next line that is no comment holds the values
      while (at < n && head[at] != '\n')
        at++;
      for (;;) {
        while (at < n && isspace((unsigned char)head[at]))
          at++;
        if (at >= n || head[at] != '!')
          break;
        while (at < n && head[at] != '\n')
          at++;
      }
    } else {
      for (;; at++) {
        if (at >= n)
          return XpmValues::past_the_text;
        if (head[at] == '"')
          break;
        if (kind == C && head[at] == '/' && at + 1 < n && head[at + 1] == '*') {
          const char *end = (const char *)memmem(head + at + 2, n - at - 2, "*/", 2);
          if (end == nullptr)
            return XpmValues::past_the_text;
          at = (size_t)(end - head) + 1;
        } else if (kind == LISP && head[at] == ';') {
          while (at < n && head[at] != '\n')
            at++;
        }
      }
      at++;
    }
    for (unsigned long long &value : v)
      if (!xpm_number(head, n, at, size, value))
        return at >= n ? XpmValues::past_the_text : XpmValues::not_found;
    // the last number may go on past the text
    if (at >= n && n < size)
      return XpmValues::past_the_text;
  }
  const unsigned long long w = v[0], h = v[1], ncolors = v[2], cpp = v[3];
  if (w > size || h > size || ncolors > size || cpp > size)
    return XpmValues::too_large;
  if (cpp == 0)
    return XpmValues::fit;
  return ncolors <= size / cpp && w <= size / cpp && (h == 0 || w * cpp <= size / h) ? XpmValues::fit
                                                                                       : XpmValues::too_large;
}

// The first up to limit bytes of path.
std::vector<char> file_start(const char *path, size_t limit)
{
  std::vector<char> text;
  FILE *f = fopen(path, "rb");
  if (f == nullptr)
    return text;
  text.resize(limit);
  text.resize(fread(text.data(), 1, limit, f));
  fclose(f);
  return text;
}

// Whether the values of an XPM file ask for no more text than the file holds. libXpm allocates for the values
// before it reads what they announce, so a file of a hundred bytes could ask it for gigabytes. The values
// mostly stand in the first block of the file; where a long comment or header puts them further on, the file is
// looked at up to the most the check reads, and values that do not end within that are refused. A file whose
// values are not found (a compressed file, text that libXpm refuses too) is left to libXpm.
bool xpm_fits_its_file(const char *path)
{
  struct stat st;
  if (stat(path, &st) != 0 || st.st_size < 0)
    return true;
  const unsigned long long size = (unsigned long long)st.st_size;
  std::vector<char> head = file_start(path, 4096);
  XpmValues found = check_xpm_values(head.data(), head.size(), size);
  if (found == XpmValues::past_the_text && head.size() < size) {
    head = file_start(path, (size_t)std::min<unsigned long long>(size, XPM_CHECK_MOST));
    found = check_xpm_values(head.data(), head.size(), size);
    if (found == XpmValues::past_the_text && head.size() < size)
      return false;
  }
  return found != XpmValues::too_large;
}

} // namespace

int PImageLoadXpm(Display *dpy, char *path, uint32_t **argb_data, int *width, int *height)
{
  if (!xpm_fits_its_file(path))
    return 0;
  XpmImage xpm_im;
  struct sigaction defaction;
  struct sigaction originalaction;

  memset(&xpm_im, 0, sizeof(xpm_im));
  // libXpm may run a decompressor and wait for it; a SIGCHLD handler must not reap it first.
  defaction.sa_handler = SIG_DFL;
  sigemptyset(&defaction.sa_mask);
  defaction.sa_flags = 0;
  sigaction(SIGCHLD, &defaction, &originalaction);
  int rc = XpmReadFileToXpmImage(path, &xpm_im, nullptr);
  sigaction(SIGCHLD, &originalaction, nullptr);
  if (rc != XpmSuccess)
    return 0;
  if (xpm_im.ncolors <= 0 || !PImageCheckSize(xpm_im.width, xpm_im.height)) {
    XpmFreeXpmImage(&xpm_im);
    return 0;
  }

  uint32_t *colors = (uint32_t *)safemalloc((int)(xpm_im.ncolors * sizeof(uint32_t)));
  for (unsigned int i = 0; i < xpm_im.ncolors; i++) {
    XpmColor *xc = &xpm_im.colorTable[i];
    const char *name = xc->c_color;
    if (name == nullptr)
      name = xc->g_color;
    if (name == nullptr)
      name = xc->g4_color;
    if (name == nullptr)
      name = xc->m_color;
    XColor color;
    if (name != nullptr && XParseColor(dpy, Pcmap, name, &color)) {
      colors[i] = 0xFF000000u | ((uint32_t)(color.red >> 8) << 16) |
                  ((uint32_t)(color.green >> 8) << 8) | (uint32_t)(color.blue >> 8);
    } else {
      // "None" and names that do not parse are fully transparent.
      colors[i] = 0;
    }
  }

  *width = (int)xpm_im.width;
  *height = (int)xpm_im.height;
  long long n = (long long)xpm_im.width * xpm_im.height;
  uint32_t *data = alloc_argb(*width, *height);
  if (data == nullptr) {
    free(colors);
    XpmFreeXpmImage(&xpm_im);
    return 0;
  }
  for (long long i = 0; i < n; i++) {
    unsigned int c = xpm_im.data[i];
    data[i] = (c < xpm_im.ncolors) ? colors[c] : 0;
  }
  *argb_data = data;
  free(colors);
  XpmFreeXpmImage(&xpm_im);
  return 1;
}

/* ---------------------------------------------------------------------------------------------
 * PNG
 *
 * libpng reports a decoding error by calling the error callback, which must not return. The
 * default one ends the process, so these callbacks jump back into the loader instead, which
 * frees what it made and fails like every other loader, without a message.
 */

namespace {

void png_error_jump(png_structp png, png_const_charp)
{
  png_longjmp(png, 1);
}

void png_warning_silent(png_structp, png_const_charp)
{
}

} // namespace

int PImageLoadPng(Display *, char *path, uint32_t **argb_data, int *width, int *height)
{
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_uint_32 w, h;
  int bit_depth, color_type;
  unsigned char sig[4];
  // These live across setjmp and are changed after it.
  uint32_t *volatile data = nullptr;
  png_bytep *volatile rows = nullptr;

  FILE *f = fopen(path, "rb");
  if (f == nullptr)
    return 0;
  if (fread(sig, 1, 4, f) != 4 || png_sig_cmp(sig, 0, 4) != 0) {
    fclose(f);
    return 0;
  }
  rewind(f);
  png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_error_jump, png_warning_silent);
  if (png == nullptr) {
    fclose(f);
    return 0;
  }
  info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    fclose(f);
    return 0;
  }
  if (setjmp(png_jmpbuf(png))) {
    free(data);
    free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return 0;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  png_get_IHDR(png, info, &w, &h, &bit_depth, &color_type, nullptr, nullptr, nullptr);
  *width = (int)(w > INT_MAX ? INT_MAX : w);
  *height = (int)(h > INT_MAX ? INT_MAX : h);
  if (!PImageCheckSize(w, h))
    png_longjmp(png, 1);

  if (color_type == PNG_COLOR_TYPE_PALETTE)
    png_set_expand(png);
  if (color_type == PNG_COLOR_TYPE_RGB_ALPHA || color_type == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_expand(png);
  png_set_swap_alpha(png);
  png_set_filler(png, 0xff, PNG_FILLER_BEFORE);
  if (bit_depth == 16)
    png_set_strip_16(png);
  if (bit_depth < 8)
    png_set_packing(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_tRNS_to_alpha(png);
  if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    if (bit_depth < 8)
      png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // Every transform above ends in four bytes per pixel; anything else would overrun the rows.
  if (png_get_rowbytes(png, info) != (size_t)w * 4)
    png_longjmp(png, 1);

  data = alloc_argb((int)w, (int)h);
  rows = (png_bytep *)malloc(h * sizeof(png_bytep));
  if (data == nullptr || rows == nullptr)
    png_longjmp(png, 1);
  for (png_uint_32 i = 0; i < h; i++)
    rows[i] = (png_bytep)(data + (size_t)i * w);
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  fclose(f);
  free(rows);

  // The rows hold the bytes alpha, red, green, blue; make each pixel the value 0xAARRGGBB.
  size_t n = (size_t)w * h;
  uint32_t *px = data;
  for (size_t i = 0; i < n; i++) {
    const unsigned char *b = (const unsigned char *)&px[i];
    px[i] = ((uint32_t)b[0] << 24) | ((uint32_t)b[1] << 16) | ((uint32_t)b[2] << 8) | b[3];
  }
  *argb_data = px;
  return 1;
}

/* ---------------------------------------------------------------------------------------------
 * SVG
 */

namespace {

// The SVG library is loaded at the first SVG image, so that programs that never draw one do not carry it
// (with its drawing and object libraries) at start-up and in memory. These are the few calls used, declared
// here by their documented C interfaces; the handles are opaque.
struct RsvgHandle;
struct cairo_surface_t;
struct cairo_t;
struct RsvgDimensionData
{
  int width;
  int height;
  double em;
  double ex;
};
const int CAIRO_FORMAT_ARGB32 = 0;
const int CAIRO_STATUS_SUCCESS = 0;

struct svg_library
{
  RsvgHandle *(*handle_new_from_file)(const char *file, void **error);
  void (*handle_get_dimensions)(RsvgHandle *handle, RsvgDimensionData *dim);
  int (*handle_render_cairo)(RsvgHandle *handle, cairo_t *cr);
  void (*object_unref)(void *object);
  cairo_surface_t *(*image_surface_create_for_data)(unsigned char *data, int format, int w, int h, int stride);
  int (*surface_status)(cairo_surface_t *surface);
  void (*surface_flush)(cairo_surface_t *surface);
  void (*surface_destroy)(cairo_surface_t *surface);
  cairo_t *(*create)(cairo_surface_t *surface);
  int (*status)(cairo_t *cr);
  void (*destroy)(cairo_t *cr);
  void (*translate)(cairo_t *cr, double x, double y);
  void (*scale)(cairo_t *cr, double x, double y);
  void (*rotate)(cairo_t *cr, double angle);
};

// The library's calls, or null when it cannot be loaded (said once; SVG images then fail to load).
const svg_library *svg(void)
{
  static svg_library lib;
  static int state = 0; // 0 not tried, 1 loaded, -1 missing
  if (state != 0)
    return state > 0 ? &lib : nullptr;
  state = -1;
  // the drawing and object calls come from the libraries the SVG library itself loads
  const tarq_library_call calls[] = {
    {(void **)&lib.handle_new_from_file, "rsvg_handle_new_from_file"},
    {(void **)&lib.handle_get_dimensions, "rsvg_handle_get_dimensions"},
    {(void **)&lib.handle_render_cairo, "rsvg_handle_render_cairo"},
    {(void **)&lib.object_unref, "g_object_unref"},
    {(void **)&lib.image_surface_create_for_data, "cairo_image_surface_create_for_data"},
    {(void **)&lib.surface_status, "cairo_surface_status"},
    {(void **)&lib.surface_flush, "cairo_surface_flush"},
    {(void **)&lib.surface_destroy, "cairo_surface_destroy"},
    {(void **)&lib.create, "cairo_create"},
    {(void **)&lib.status, "cairo_status"},
    {(void **)&lib.destroy, "cairo_destroy"},
    {(void **)&lib.translate, "cairo_translate"},
    {(void **)&lib.scale, "cairo_scale"},
    {(void **)&lib.rotate, "cairo_rotate"},
  };
  if (!tarq_open_library("librsvg-2.so.2", calls, (int)(sizeof(calls) / sizeof(calls[0])), "PImageLoadSvg",
                         "SVG images"))
    return nullptr;
  state = 1;
  return &lib;
}

// Reads the options of a rendering request such as 32x32, -32x32*2@90!+5+3 (see PImageLoadSvg).
struct SvgOptions
{
  int w = 0, h = 0;
  int sx = 1, sy = 1;
  // Offsets add up; kept in floating point so that no text can overflow them.
  double dx = 0, dy = 0;
  double kx = 1.0, ky = 1.0;
  double angle = 0.0;
  bool transpose = false;
};

// The absolute value of a requested side, kept just beyond the largest size accepted so that
// it is refused later rather than overflowing.
int clamp_side(long long v)
{
  if (v < 0)
    v = -v;
  return (int)(v > PIMAGE_MAX_DIMENSION ? PIMAGE_MAX_DIMENSION + 1 : v);
}

// The same for a side computed from the document's aspect.
int clamp_side(double v)
{
  if (!(v >= 0))
    return 0;
  return (int)(v > PIMAGE_MAX_DIMENSION ? PIMAGE_MAX_DIMENSION + 1 : v);
}

// Whether the integer sscanf would read at s starts with a minus sign (so that -0 mirrors too).
bool starts_negative(const char *s)
{
  while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\v' || *s == '\f' || *s == '\r')
    s++;
  return *s == '-';
}

void parse_svg_options(const char *p, SvgOptions &o)
{
  while (p != nullptr && *p != '\0') {
    int n = 0;
    double v;
    switch (*p) {
    case '!':
      o.transpose = !o.transpose;
      p++;
      break;
    case '*':
    case '/':
      if (sscanf(p, *p == '*' ? "*%lf%n" : "/%lf%n", &v, &n) >= 1 && n > 0) {
        bool divide = (*p == '/');
        p += n;
        char axis = *p;
        if (axis == 'x' || axis == 'y')
          p++;
        if (divide && v == 0)
          break;
        double f = divide ? 1.0 / v : v;
        if (axis == 'x')
          o.kx *= f;
        else if (axis == 'y')
          o.ky *= f;
        else {
          o.kx *= f;
          o.ky *= f;
        }
      } else {
        p++;
      }
      break;
    case '@':
      if (sscanf(p, "@%lf%n", &v, &n) >= 1 && n > 0) {
        o.angle += v;
        p += n;
      } else {
        p++;
      }
      break;
    default: {
      int a, b, n1 = 0;
      if (sscanf(p, "%dx%n%d%n", &a, &n1, &b, &n) == 2 && n > 0) {
        o.sx = (a < 0 || starts_negative(p)) ? -1 : 1;
        o.sy = (b < 0 || starts_negative(p + n1)) ? -1 : 1;
        o.w = clamp_side((long long)a);
        o.h = clamp_side((long long)b);
        p += n;
      } else if (n = 0, sscanf(p, "%d%d%n", &a, &b, &n) == 2 && n > 0) {
        o.dx += a;
        o.dy += b;
        p += n;
      } else {
        p++;
      }
      break;
    }
    }
  }
}

} // namespace

int PImageLoadSvg(Display *, char *path, uint32_t **argb_data, int *width, int *height)
{
  char *allocated_path = safestrdup(path);
  char *file = allocated_path;
  const char *options = nullptr;
  if (file[0] == ':') {
    char *second = strchr(file + 1, ':');
    if (second != nullptr) {
      *second = '\0';
      options = file + 1;
      file = second + 1;
    }
  }

  const svg_library *lib = svg();
  if (lib == nullptr) {
    free(allocated_path);
    return 0;
  }
  RsvgHandle *rsvg = lib->handle_new_from_file(file, nullptr);
  if (rsvg == nullptr) {
    free(allocated_path);
    return 0;
  }
  SvgOptions o;
  parse_svg_options(options, o);
  free(allocated_path);

  RsvgDimensionData dim;
  lib->handle_get_dimensions(rsvg, &dim);
  // The drawing is scaled by the inverse of the natural size: a document without one cannot be drawn.
  if (!(dim.em > 0) || !(dim.ex > 0)) {
    lib->object_unref(rsvg);
    return 0;
  }

  int w = o.w, h = o.h;
  if (w == 0 && h == 0) {
    w = dim.width;
    h = dim.height;
  } else if (w == 0) {
    w = clamp_side(h * dim.em / dim.ex);
  } else if (h == 0) {
    h = clamp_side(w * dim.ex / dim.em);
  }
  double kx = o.kx * w;
  double ky = o.ky * h;
  int sx = o.sx, sy = o.sy;
  double dx = o.dx, dy = o.dy;
  double angle = o.angle;
  if (o.transpose) {
    int t = w;
    w = h;
    h = t;
    t = sx;
    sx = -sy;
    sy = t;
    double d = dx;
    dx = -dy;
    dy = d;
    angle += 90;
  }
  // The size comes from the file or from the request: refuse what cannot be allocated.
  if (!PImageCheckSize(w, h)) {
    lib->object_unref(rsvg);
    return 0;
  }

  uint32_t *data = alloc_argb(w, h, true);
  if (data == nullptr) {
    lib->object_unref(rsvg);
    return 0;
  }
  cairo_surface_t *surface =
    lib->image_surface_create_for_data((unsigned char *)data, CAIRO_FORMAT_ARGB32, w, h, w * 4);
  if (lib->surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    lib->surface_destroy(surface);
    free(data);
    lib->object_unref(rsvg);
    return 0;
  }
  cairo_t *cr = lib->create(surface);
  if (lib->status(cr) != CAIRO_STATUS_SUCCESS) {
    lib->destroy(cr);
    lib->surface_destroy(surface);
    free(data);
    lib->object_unref(rsvg);
    return 0;
  }

  // Draw the document into a unit square centred on the origin, scaled to kx x ky pixels,
  // rotated, moved by the offsets, mirrored by the signs and centred in the image.
  lib->translate(cr, w * 0.5, h * 0.5);
  lib->scale(cr, sx, sy);
  lib->translate(cr, dx, dy);
  lib->rotate(cr, angle * M_PI / 180);
  lib->scale(cr, kx, ky);
  lib->translate(cr, -0.5, -0.5);
  lib->scale(cr, 1 / dim.em, 1 / dim.ex);
  lib->handle_render_cairo(rsvg, cr);
  lib->object_unref(rsvg);
  lib->destroy(cr);
  lib->surface_flush(surface);
  lib->surface_destroy(surface);

  // cairo premultiplies colours by alpha; the ARGB form does not.
  size_t n = (size_t)w * h;
  for (size_t i = 0; i < n; i++) {
    uint32_t px = data[i];
    uint32_t a = px >> 24;
    if (a == 0)
      continue;
    uint32_t r = ((((px >> 16) & 0xff) * 255) / a) & 0xff;
    uint32_t g = ((((px >> 8) & 0xff) * 255) / a) & 0xff;
    uint32_t b = (((px & 0xff) * 255) / a) & 0xff;
    data[i] = (a << 24) | (r << 16) | (g << 8) | b;
  }
  *width = w;
  *height = h;
  *argb_data = data;
  return 1;
}

/* ---------------------------------------------------------------------------------------------
 * ARGB data to pixmaps
 */

Pixmap PImageCreatePixmapFromTImage(Display *dpy, Window win, TImage *fim)
{
  XImage *im = fim->im;
  Pixmap p = XCreatePixmap(dpy, win, im->width, im->height, im->depth);
  if ((unsigned)im->depth == Pdepth) {
    TPutTImage(dpy, p, PictureDefaultGC(dpy, win), fim, 0, 0, 0, 0, im->width, im->height);
  } else {
    GC gc = tarqlib_XCreateGC(dpy, p, 0, nullptr);
    TPutTImage(dpy, p, gc, fim, 0, 0, 0, 0, im->width, im->height);
    XFreeGC(dpy, gc);
  }
  return p;
}

int PImageCreatePixmapFromArgbData(Display *dpy, Window win, uint32_t *data, int start, int width,
                                   int height, Pixmap *pixmap, Pixmap *mask, Pixmap *alpha,
                                   int *nalloc_pixels, Pixel **alloc_pixels, int *no_limit,
                                   TarqPictureAttributes fpa)
{
  // Sizes may come from a client's icon property: refuse what no image of ours can hold.
  if (data == nullptr || start < 0 || !PImageCheckSize(width, height))
    return 0;

  int cut_off = ALPHA_CUT_OFF;
  int alpha_depth = TRenderGetAlphaDepth();
  bool mono = (fpa.mask & PICT_LOAD_MONOCHROME) != 0;
  unsigned depth = mono ? 1 : Pdepth;

  TImage *im = TCreateTImage(dpy, Pvisual, depth, ZPixmap, width, height);
  if (im == nullptr)
    return 0;
  TImage *m_im = nullptr;
  TImage *a_im = nullptr;
  if (mask != nullptr)
    m_im = TCreateTImage(dpy, Pvisual, 1, ZPixmap, width, height);
  if (alpha != nullptr && !(fpa.mask & PICT_LOAD_NO_ALPHA) && alpha_depth != 0) {
    a_im = TCreateTImage(dpy, Pvisual, alpha_depth, ZPixmap, width, height);
    if (a_im != nullptr)
      cut_off = 0;
  }

  PictureImageColorAllocator *pica = nullptr;
  if (!mono) {
    pica = PictureOpenImageColorAllocator(dpy, Pcmap, width, height,
                                          !!(fpa.mask & PICT_LOAD_NO_COLOR_LIMIT),
                                          !!(fpa.mask & PICT_LOAD_NO_PIXEL_LIST),
                                          !!(fpa.mask & PICT_LOAD_DITHER), True);
  }

  bool have_holes = false;
  bool have_partial_alpha = false;
  const uint32_t *px = data + start;
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++, px++) {
      uint32_t v = *px;
      int a = (int)(v >> 24);
      int r = (int)((v >> 16) & 0xff);
      int g = (int)((v >> 8) & 0xff);
      int b = (int)(v & 0xff);
      if (a > cut_off) {
        if (pica != nullptr) {
          XColor c;
          c.red = r;
          c.green = g;
          c.blue = b;
          c.flags = DoRed | DoGreen | DoBlue;
          PictureAllocColorImage(dpy, pica, &c, x, y);
          XPutPixel(im->im, x, y, c.pixel);
        } else {
          XPutPixel(im->im, x, y, (153 * r + 301 * g + 58 * b >= 65536) ? 1 : 0);
        }
        if (m_im != nullptr)
          XPutPixel(m_im->im, x, y, 1);
      } else if (m_im != nullptr) {
        XPutPixel(m_im->im, x, y, 0);
        have_holes = true;
      }
      if (a_im != nullptr) {
        XPutPixel(a_im->im, x, y, a);
        if (a > 0 && a < 255)
          have_partial_alpha = true;
      }
    }
  }
  if (pica != nullptr)
    PictureCloseImageColorAllocator(dpy, pica, nalloc_pixels, alloc_pixels, no_limit);

  *pixmap = PImageCreatePixmapFromTImage(dpy, win, im);
  if (have_partial_alpha)
    *alpha = PImageCreatePixmapFromTImage(dpy, win, a_im);
  else if (have_holes)
    *mask = PImageCreatePixmapFromTImage(dpy, win, m_im);
  TDestroyTImage(dpy, im);
  if (m_im != nullptr)
    TDestroyTImage(dpy, m_im);
  if (a_im != nullptr)
    TDestroyTImage(dpy, a_im);
  return 1;
}

/* ---------------------------------------------------------------------------------------------
 * Files to pixmaps and picture records
 */

int PImageLoadPixmapFromFile(Display *dpy, Window win, char *path, Pixmap *pixmap, Pixmap *mask,
                             Pixmap *alpha, int *width, int *height, int *depth,
                             int *nalloc_pixels, Pixel **alloc_pixels, int *no_limit,
                             TarqPictureAttributes fpa)
{
  uint32_t *data = nullptr;

  if (PImageLoadArgbDataFromFile(dpy, path, &data, width, height)) {
    *depth = (fpa.mask & PICT_LOAD_MONOCHROME) ? 1 : (int)Pdepth;
    int ok = PImageCreatePixmapFromArgbData(dpy, win, data, 0, *width, *height, pixmap, mask,
                                            alpha, nalloc_pixels, alloc_pixels, no_limit, fpa);
    free(data);
    if (ok)
      return 1;
  } else if (path != nullptr && is_image_file(path)) {
    // The bitmap's size passes the check of every other format before it is read or made a pixmap: a huge
    // width with no bits at all reads as a valid file.
    unsigned int w, h;
    int x_hot, y_hot;
    unsigned char *bits = nullptr;
    int rc = bitmap_sizes_ok(path) ? XReadBitmapFileData(path, &w, &h, &bits, &x_hot, &y_hot) : BitmapFileInvalid;
    Pixmap bitmap = None;
    if (rc == BitmapSuccess && PImageCheckSize(w, h))
      bitmap = XCreateBitmapFromData(dpy, win, (const char *)bits, w, h);
    if (bits != nullptr)
      XFree(bits);
    if (bitmap != None) {
      *pixmap = bitmap;
      *width = (int)w;
      *height = (int)h;
      *depth = 1;
      if (mask != nullptr)
        *mask = None;
      if (alpha != nullptr)
        *alpha = None;
      return 1;
    }
  }
  *pixmap = None;
  if (mask != nullptr)
    *mask = None;
  if (alpha != nullptr)
    *alpha = None;
  *width = *height = *depth = 0;
  if (nalloc_pixels != nullptr)
    *nalloc_pixels = 0;
  if (alloc_pixels != nullptr)
    *alloc_pixels = nullptr;
  return 0;
}

TarqPicture *PImageLoadTarqPictureFromFile(Display *dpy, Window win, char *path,
                                           TarqPictureAttributes fpa)
{
  Pixmap pixmap = None, mask = None, alpha = None;
  int width = 0, height = 0, depth = 0;
  int nalloc_pixels = 0, no_limit = 0;
  Pixel *alloc_pixels = nullptr;

  if (!PImageLoadPixmapFromFile(dpy, win, path, &pixmap, &mask, &alpha, &width, &height, &depth,
                                &nalloc_pixels, &alloc_pixels, &no_limit, fpa))
    return nullptr;
  TarqPicture *p = PLoadTarqPictureFromPixmap(dpy, win, path, pixmap, mask, alpha, width, height,
                                              nalloc_pixels, alloc_pixels, no_limit);
  p->fpa_mask = fpa.mask;
  setFileStamp(&p->stamp, PictureNamePathPart(path));
  p->depth = depth;
  return p;
}

/* ---------------------------------------------------------------------------------------------
 * Cursors
 */

Cursor PImageLoadCursorFromFile(Display *dpy, Window win, char *path, int x_hot, int y_hot)
{
  Cursor cursor = None;

  if (path == nullptr || !is_image_file(path))
    return None;
  XcursorImages *images = XcursorFilenameLoadImages(path, XcursorGetDefaultSize(dpy));
  if (images != nullptr) {
    for (int i = 0; i < images->nimage; i++) {
      XcursorImage *ci = images->images[i];
      if (x_hot >= 0 && x_hot < (int)ci->width && y_hot >= 0 && y_hot < (int)ci->height) {
        ci->xhot = x_hot;
        ci->yhot = y_hot;
      }
    }
    cursor = XcursorImagesLoadCursor(dpy, images);
    XcursorImagesDestroy(images);
    return cursor;
  }

  uint32_t *data = nullptr;
  int width, height;
  if (!PImageLoadArgbDataFromFile(dpy, path, &data, &width, &height))
    return None;

  if (x_hot < 0 || x_hot >= width || y_hot < 0 || y_hot >= height) {
    XpmImage xpm_im;
    XpmInfo xpm_info;
    memset(&xpm_im, 0, sizeof(xpm_im));
    memset(&xpm_info, 0, sizeof(xpm_info));
    if (XpmReadFileToXpmImage(path, &xpm_im, &xpm_info) == XpmSuccess) {
      if (xpm_info.valuemask & XpmHotspot) {
        x_hot = (int)xpm_info.x_hotspot;
        y_hot = (int)xpm_info.y_hotspot;
      }
      XpmFreeXpmImage(&xpm_im);
      XpmFreeXpmInfo(&xpm_info);
    }
    if (x_hot < 0 || x_hot >= width)
      x_hot = width / 2;
    if (y_hot < 0 || y_hot >= height)
      y_hot = height / 2;
  }

  XcursorImage *cimage = XcursorImageCreate(width, height);
  if (cimage != nullptr) {
    size_t n = (size_t)width * height;
    for (size_t i = 0; i < n; i++) {
      uint32_t v = data[i];
      uint32_t a = v >> 24;
      uint32_t r = (((v >> 16) & 0xff) * a) / 255;
      uint32_t g = (((v >> 8) & 0xff) * a) / 255;
      uint32_t b = ((v & 0xff) * a) / 255;
      data[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    cimage->xhot = x_hot;
    cimage->yhot = y_hot;
    cimage->delay = 0;
    // The image's own pixel block is part of its allocation; the loader's array stays ours.
    cimage->pixels = (XcursorPixel *)data;
    cursor = XcursorImageLoadCursor(dpy, cimage);
    XcursorImageDestroy(cimage);
  } else {
    Pixmap src = None, mask = None;
    TarqPictureAttributes fpa;
    memset(&fpa, 0, sizeof(fpa));
    fpa.mask = PICT_LOAD_MONOCHROME | PICT_LOAD_NO_ALPHA;
    if (PImageCreatePixmapFromArgbData(dpy, win, data, 0, width, height, &src, &mask, nullptr,
                                       nullptr, nullptr, nullptr, fpa)) {
      XColor fg, bg;
      fg.pixel = GetColor((char *)"black");
      XQueryColor(dpy, Pcmap, &fg);
      bg.pixel = GetColor((char *)"white");
      XQueryColor(dpy, Pcmap, &bg);
      cursor = XCreatePixmapCursor(dpy, src, mask, &fg, &bg, x_hot, y_hot);
      XFreePixmap(dpy, src);
      if (mask != None)
        XFreePixmap(dpy, mask);
    }
  }
  free(data);
  return cursor;
}

/* ---------------------------------------------------------------------------------------------
 * Built-in XPM data
 */

int PImageLoadPixmapFromXpmData(Display *dpy, Window win, int, char **data, Pixmap *pixmap,
                                Pixmap *mask, int *width, int *height, int *depth)
{
  XpmAttributes xpm_attributes;
  memset(&xpm_attributes, 0, sizeof(xpm_attributes));
  xpm_attributes.valuemask = XpmVisual | XpmColormap | XpmDepth | XpmCloseness;
  xpm_attributes.visual = Pvisual;
  xpm_attributes.colormap = Pcmap;
  xpm_attributes.depth = Pdepth;
  xpm_attributes.closeness = 40000;
  *pixmap = None;
  *mask = None;
  int rc = XpmCreatePixmapFromData(dpy, win, data, pixmap, mask, &xpm_attributes);
  if (rc != XpmSuccess) {
    if (*pixmap != None)
      XFreePixmap(dpy, *pixmap);
    if (*mask != None)
      XFreePixmap(dpy, *mask);
    *pixmap = None;
    *mask = None;
    XpmFreeAttributes(&xpm_attributes);
    return 0;
  }
  *width = (int)xpm_attributes.width;
  *height = (int)xpm_attributes.height;
  *depth = (int)Pdepth;
  XpmFreeAttributes(&xpm_attributes);
  return 1;
}
