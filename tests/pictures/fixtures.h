// Test fixtures for the picture tests: small image files (PNG, XPM, SVG, XBM) written into a private directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pictures_test {

// A fresh directory under TMPDIR, removed with its files by the destructor.
class TempDir
{
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const std::string &path() const { return path_; }
  std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

// Writes an 8-bit RGBA PNG of width x height pixels 0xAARRGGBB.
void write_png(const std::string &path, int width, int height, const std::vector<uint32_t> &argb);
// The bytes of such a PNG.
std::vector<unsigned char> png_bytes(int width, int height, const std::vector<uint32_t> &argb);
// An 8-bit grey PNG (one byte per pixel).
std::vector<unsigned char> png_grey_bytes(int width, int height, const std::vector<unsigned char> &grey);
// A palette PNG with a transparency chunk: rgb colours, their alphas, one index byte per pixel.
std::vector<unsigned char> png_palette_bytes(int width, int height, const std::vector<uint32_t> &rgb,
                                             const std::vector<unsigned char> &alpha,
                                             const std::vector<unsigned char> &index);
// A valid PNG signature and header chunk claiming width x height, then nothing.
std::vector<unsigned char> png_header_only(uint32_t width, uint32_t height);
void write_bytes(const std::string &path, const std::vector<unsigned char> &bytes);
void write_text(const std::string &path, const std::string &text);
// Grows or shrinks the file by rewriting it with one more byte of trailing data.
void append_byte(const std::string &path);

} // namespace pictures_test
