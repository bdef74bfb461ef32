// Test fixtures for the picture tests: small image files (PNG, XPM, SVG, XBM) written into a private directory.
#include "fixtures.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>
#include <zlib.h>

namespace pictures_test {

// Makes a private temporary directory and builds image bytes in memory that can then be written
// into it. The PNG makers that take pixels convert their input to packed rows and share
// png_encode, which drives libpng and collects its output in a PngBuffer. png_header_only bypasses
// libpng and assembles its chunk by hand through append_chunk. Failures to create the directory or
// encode an image surface as std::runtime_error.
TempDir::TempDir()
{
  // An unset and an empty TMPDIR both fall back to /tmp.
  const char *tmp = getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarq-pictures-XXXXXX";
  // mkdtemp replaces the trailing X characters in place, so it needs a writable, null-terminated
  // copy; the final name is read back from it.
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

TempDir::~TempDir()
{
  // The error_code overload reports failures here instead of throwing, which a destructor must not
  // do.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

namespace {

// PNG stores integers most significant byte first: 0x00000102 becomes 00 00 01 02.
void append_be32(std::vector<unsigned char> &v, uint32_t x)
{
  v.push_back((unsigned char)(x >> 24));
  v.push_back((unsigned char)(x >> 16));
  v.push_back((unsigned char)(x >> 8));
  v.push_back((unsigned char)x);
}

void append_chunk(std::vector<unsigned char> &v, const char *type, const std::vector<unsigned char> &data)
{
  // The length counts the data alone, while the CRC covers type and data, hence start is taken
  // after the length.
  append_be32(v, (uint32_t)data.size());
  size_t start = v.size();
  v.insert(v.end(), type, type + 4);
  v.insert(v.end(), data.begin(), data.end());
  uLong crc = crc32(0, v.data() + start, (uInt)(v.size() - start));
  append_be32(v, (uint32_t)crc);
}

struct PngBuffer
{
  std::vector<unsigned char> bytes;
};

// libpng hands over its output in pieces, in order, so each call appends.
void png_write_to_buffer(png_structp png, png_bytep data, png_size_t length)
{
  auto *b = (PngBuffer *)png_get_io_ptr(png);
  b->bytes.insert(b->bytes.end(), data, data + length);
}

// With a null flush callback libpng would fall back to its own, which treats the io pointer as a
// FILE.
void png_flush_nothing(png_structp)
{
}

} // namespace

namespace {

// Writes rows of already packed bytes with the given colour type.
std::vector<unsigned char> png_encode(int width, int height, int color_type, int bytes_per_pixel,
                                      const std::vector<unsigned char> &pixels,
                                      const std::vector<png_color> &palette,
                                      const std::vector<unsigned char> &trns)
{
  PngBuffer out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, so this must be set before the calls below.
  if (setjmp(png_jmpbuf(png)))
    throw std::runtime_error("png write failed");
  png_set_write_fn(png, &out, png_write_to_buffer, png_flush_nothing);
  png_set_IHDR(png, info, width, height, 8, color_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty())
    png_set_PLTE(png, info, palette.data(), (int)palette.size());
  if (!trns.empty())
    png_set_tRNS(png, info, trns.data(), (int)trns.size(), nullptr);
  png_write_info(png, info);
  // pixels must hold width * height * bytes_per_pixel bytes. At width 2 and 4 bytes per pixel, row
  // 1 starts at byte 8.
  for (int y = 0; y < height; y++)
    png_write_row(png, pixels.data() + (size_t)y * width * bytes_per_pixel);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out.bytes;
}

} // namespace

std::vector<unsigned char> png_bytes(int width, int height, const std::vector<uint32_t> &argb)
{
  std::vector<unsigned char> rgba((size_t)width * height * 4);
  for (size_t i = 0; i < (size_t)width * height; i++) {
    // Alpha moves from the top byte to last place: 0x80102030 is stored as 10 20 30 80.
    uint32_t p = argb[i];
    rgba[i * 4 + 0] = (unsigned char)(p >> 16);
    rgba[i * 4 + 1] = (unsigned char)(p >> 8);
    rgba[i * 4 + 2] = (unsigned char)p;
    rgba[i * 4 + 3] = (unsigned char)(p >> 24);
  }
  return png_encode(width, height, PNG_COLOR_TYPE_RGB_ALPHA, 4, rgba, {}, {});
}

std::vector<unsigned char> png_grey_bytes(int width, int height, const std::vector<unsigned char> &grey)
{
  return png_encode(width, height, PNG_COLOR_TYPE_GRAY, 1, grey, {}, {});
}

std::vector<unsigned char> png_palette_bytes(int width, int height, const std::vector<uint32_t> &rgb,
                                             const std::vector<unsigned char> &alpha,
                                             const std::vector<unsigned char> &index)
{
  // The top byte of each colour is ignored. alpha may be shorter than rgb; the remaining entries
  // are opaque.
  std::vector<png_color> palette;
  for (uint32_t c : rgb)
    palette.push_back({(png_byte)(c >> 16), (png_byte)(c >> 8), (png_byte)c});
  return png_encode(width, height, PNG_COLOR_TYPE_PALETTE, 1, index, palette, alpha);
}

void write_png(const std::string &path, int width, int height, const std::vector<uint32_t> &argb)
{
  write_bytes(path, png_bytes(width, height, argb));
}

std::vector<unsigned char> png_header_only(uint32_t width, uint32_t height)
{
  // The size goes in unchecked, so a header can claim dimensions that libpng would refuse to
  // write.
  std::vector<unsigned char> v = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<unsigned char> ihdr;
  append_be32(ihdr, width);
  append_be32(ihdr, height);
  ihdr.push_back(8); // bit depth
  ihdr.push_back(6); // RGBA
  // Compression, filter and interlace methods, completing the 13 data bytes of IHDR.
  ihdr.push_back(0);
  ihdr.push_back(0);
  ihdr.push_back(0);
  append_chunk(v, "IHDR", ihdr);
  return v;
}

void write_bytes(const std::string &path, const std::vector<unsigned char> &bytes)
{
  // Replaces existing content; an empty vector leaves an empty file.
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write((const char *)bytes.data(), (std::streamsize)bytes.size());
  if (!f)
    throw std::runtime_error("cannot write " + path);
}

void write_text(const std::string &path, const std::string &text)
{
  std::ofstream f(path, std::ios::trunc);
  f << text;
  if (!f)
    throw std::runtime_error("cannot write " + path);
}

void append_byte(const std::string &path)
{
  // Append mode keeps the existing bytes and adds one newline after them.
  std::ofstream f(path, std::ios::binary | std::ios::app);
  f.put('\n');
}

} // namespace pictures_test
