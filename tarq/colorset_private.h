// The window manager's private members of a colorset record, included at the end of colorset_t.
// (No include guard: this text is the tail of a structure body.)
  Pixel fg_tint;
  Pixel fg_saved;
  Pixel bg_tint;
  Pixel bg_saved;
  Pixmap mask;         // depth-1 mask set where the background picture is transparent, or None
  Pixmap alpha_pixmap; // the picture's alpha channel, or None
  char *pixmap_args;   // the picture file of the background, or NULL
  char *gradient_args; // the gradient description, or NULL
  char gradient_type;  // the gradient letter in upper case, or 0
  unsigned int color_flags;
  struct TarqPictureThing *picture;
  Pixel *pixels;
  int nalloc_pixels;
  int fg_tint_percent;
  int bg_tint_percent;
  short image_alpha_percent;
  int dither;
  int allows_buffered_transparency;
  int is_maybe_root_transparent;
