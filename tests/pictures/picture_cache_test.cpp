// Tests of the picture cache: sharing by name, mask and file stamp, reference counts, the cache report and freed colours.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "picture_env.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "ColorTable.h"
#include "Picture.h"
#include "PictureImageLoader.h"
#include "tarqsys.h"

using namespace pictures_test;

namespace {

// Checks the picture cache from the outside: a test asks for pictures by name through a small
// helper, then compares the returned record, the global list TarqPictureList and the report
// captured from stderr. Each test body runs in a forked child with its own X connection, so the
// list starts empty and nothing cached leaks into the next test. Every request that returns a
// record takes one reference, and the tests give back as many as they took before expecting the
// list to be empty again.
std::string report(int verbose)
{
  testing::internal::CaptureStderr();
  PicturePrintImageCache(verbose);
  return testing::internal::GetCapturedStderr();
}

TarqPicture *cache(Display *dpy, const std::string &dir, const std::string &name, unsigned mask = 0)
{
  // The loader takes writable char pointers, so it gets local copies. They die on return, while
  // tests read the record's name afterwards.
  std::string n = name, d = dir;
  return PCacheTarqPicture(dpy, root_of(dpy), d.data(), n.data(), attrs(mask));
}

// Counts records, not references: a picture requested twice adds one. An empty list gives 0.
int list_length()
{
  int n = 0;
  for (TarqPicture *p = TarqPictureList; p != nullptr; p = p->next)
    n++;
  return n;
}

TEST(PictureCache, SameFileTwiceSharesOneRecord)
{
  with_library(Server::Render24, [](Display *dpy) {
    TempDir dir;
    write_png(dir.file("a.png"), 2, 2, std::vector<uint32_t>(4, 0xff102030));
    TarqPicture *p1 = cache(dpy, dir.path(), "a.png");
    TarqPicture *p2 = cache(dpy, dir.path(), "a.png");
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1, p2);
    EXPECT_EQ(p1->count, 2u);
    EXPECT_STREQ(p1->name, dir.file("a.png").c_str());
    EXPECT_EQ(p1->fpa_mask, 0u);
    EXPECT_EQ(p1->stamp, getFileStamp(dir.file("a.png").c_str()));
    EXPECT_EQ(list_length(), 1);
    // Reuses are the uses beyond the first: 2 uses of one record give 1 reuse. The opaque source
    // needs neither mask nor alpha channel, hence a single pixmap.
    EXPECT_EQ(report(1), "tarq info on Image cache:\n"
                         "Image: " + dir.file("a.png") + " (1 pixmaps; used 2 times)\n"
                         "1 images in cache (1 reuses) (0 masks, 0 alpha channels => 1 pixmaps)\n");
    EXPECT_EQ(report(0), "tarq info on Image cache:\n"
                         "1 images in cache (1 reuses) (0 masks, 0 alpha channels => 1 pixmaps)\n");

    PDestroyTarqPicture(dpy, p1);
    EXPECT_EQ(p2->count, 1u);
    EXPECT_EQ(TarqPictureList, p2);
    // The pixmap id has to be read while a reference is left, because the next destroy frees the
    // record.
    Pixmap pm = p2->picture;
    PDestroyTarqPicture(dpy, p2);
    EXPECT_EQ(TarqPictureList, nullptr);
    // The pixmap went with the record.
    XSync(dpy, False);
    Window root;
    int x, y;
    unsigned w, h, bw, depth;
    // Asking for the geometry of a freed pixmap raises an X error, and Xlib's default handler
    // would end the process. The handler is swapped only after the sync above, so errors from
    // earlier requests are not swallowed.
    XErrorHandler old = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    EXPECT_EQ(XGetGeometry(dpy, pm, &root, &x, &y, &w, &h, &bw, &depth), 0);
    XSync(dpy, False);
    XSetErrorHandler(old);
  });
}

TEST(PictureCache, MaskAndOptionsArePartOfTheKey)
{
  with_library(Server::Render24, [](Display *dpy) {
    TempDir dir;
    // The pixels with alpha 0x00 and 0x80 force an alpha channel. Two records with a picture and
    // an alpha pixmap each give the 4 pixmaps reported below.
    write_png(dir.file("a.png"), 2, 2, {0xff000000, 0x00000000, 0x80ffffff, 0xffffffff});
    TarqPicture *plain = cache(dpy, dir.path(), "a.png");
    TarqPicture *dither = cache(dpy, dir.path(), "a.png", PICT_LOAD_DITHER);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(dither, nullptr);
    EXPECT_NE(plain, dither);
    EXPECT_EQ(dither->fpa_mask, (unsigned long)PICT_LOAD_DITHER);
    EXPECT_EQ(report(0), "tarq info on Image cache:\n"
                         "2 images in cache (0 reuses) (0 masks, 2 alpha channels => 4 pixmaps)\n");

    write_text(dir.file("icon.svg"), "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='8'>"
                                     "<rect width='16' height='8' fill='red'/></svg>");
    TarqPicture *s32 = cache(dpy, dir.path(), "icon.svg:32x32");
    TarqPicture *s64 = cache(dpy, dir.path(), "icon.svg:64x64");
    TarqPicture *s = cache(dpy, dir.path(), "icon.svg");
    TarqPicture *s32again = cache(dpy, dir.path(), "icon.svg:32x32");
    ASSERT_NE(s32, nullptr);
    ASSERT_NE(s64, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s32, s32again);
    // The size option is requested after the file name but stored in front of the path, so each
    // size has its own key.
    EXPECT_STREQ(s32->name, (":32x32:" + dir.file("icon.svg")).c_str());
    EXPECT_EQ(s32->width, 32u);
    EXPECT_EQ(s32->height, 32u);
    EXPECT_EQ(s64->width, 64u);
    EXPECT_EQ(s->width, 16u);
    EXPECT_EQ(s->height, 8u);
    // The stamp is the file's, not the name's with options.
    EXPECT_EQ(s32->stamp, getFileStamp(dir.file("icon.svg").c_str()));
    // Six requests but five records: s32again only raised the count of s32.
    EXPECT_EQ(list_length(), 5);
    // s32 and s32again are the same pointer, listed twice on purpose to drop both references.
    for (TarqPicture *p : {plain, dither, s32, s32again, s64, s})
      PDestroyTarqPicture(dpy, p);
    EXPECT_EQ(TarqPictureList, nullptr);
  });
}

TEST(PictureCache, ChangedFileGivesANewRecordAndTheOldOneStaysCounted)
{
  with_library(Server::Render24, [](Display *dpy) {
    TempDir dir;
    write_png(dir.file("a.png"), 1, 1, {0xffff0000});
    TarqPicture *old_p = cache(dpy, dir.path(), "a.png");
    ASSERT_NE(old_p, nullptr);
    // A new size changes the stamp even within the same second.
    write_png(dir.file("a.png"), 3, 1, {0xff00ff00, 0xff00ff00, 0xff00ff00});
    // Name and mask equal those of the first request, so only the stamp can tell the two records
    // apart.
    TarqPicture *new_p = cache(dpy, dir.path(), "a.png");
    ASSERT_NE(new_p, nullptr);
    EXPECT_NE(new_p, old_p);
    // The newer record sits at the head of the list.
    EXPECT_EQ(TarqPictureList, new_p);
    EXPECT_EQ(new_p->width, 3u);
    EXPECT_EQ(old_p->count, 1u);
    EXPECT_EQ(report(0), "tarq info on Image cache:\n"
                         "2 images in cache (0 reuses) (0 masks, 0 alpha channels => 2 pixmaps)\n");
    // Asking again finds the new record, not the stale one.
    TarqPicture *again = cache(dpy, dir.path(), "a.png");
    EXPECT_EQ(again, new_p);
    PDestroyTarqPicture(dpy, again);
    PDestroyTarqPicture(dpy, new_p);
    PDestroyTarqPicture(dpy, old_p);
    EXPECT_EQ(TarqPictureList, nullptr);
  });
}

TEST(PictureCache, FailuresNullsAndPrivatePictures)
{
  with_library(Server::Render24, [](Display *dpy) {
    TempDir dir;
    write_text(dir.file("bad.png"), "not an image at all");
    // A missing file and an undecodable one both give null and leave no record behind.
    EXPECT_EQ(cache(dpy, dir.path(), "missing.png"), nullptr);
    EXPECT_EQ(cache(dpy, dir.path(), "bad.png"), nullptr);
    EXPECT_EQ(TarqPictureList, nullptr);
    EXPECT_EQ(PCloneTarqPicture(nullptr), nullptr);
    PDestroyTarqPicture(dpy, nullptr);

    write_png(dir.file("a.png"), 1, 1, {0xffff0000});
    std::string d = dir.path(), n = "a.png";
    // This call loads the same file without entering it in the list, so the caller holds the only
    // reference.
    TarqPicture *priv = PGetTarqPicture(dpy, root_of(dpy), d.data(), n.data(), attrs());
    ASSERT_NE(priv, nullptr);
    EXPECT_EQ(priv->count, 1u);
    EXPECT_EQ(TarqPictureList, nullptr);
    // A cached request does not find the private record either.
    TarqPicture *shared = cache(dpy, dir.path(), "a.png");
    EXPECT_NE(shared, priv);
    // Cloning returns the same pointer with the count raised, which is why shared is destroyed
    // twice below.
    EXPECT_EQ(PCloneTarqPicture(shared), shared);
    EXPECT_EQ(shared->count, 2u);
    PDestroyTarqPicture(dpy, shared);
    PDestroyTarqPicture(dpy, shared);
    PDestroyTarqPicture(dpy, priv);

    Pixmap pm = XCreatePixmap(dpy, root_of(dpy), 4, 4, Pdepth);
    TarqPicture *icon = PCacheTarqPictureFromPixmap(dpy, root_of(dpy), strdup("ewmh_mini_icon"), pm,
                                                    None, None, 4, 4, 0, nullptr, 0);
    // With no file behind the picture, the pixmap id serves as the stamp.
    EXPECT_EQ(icon->stamp, pm);
    EXPECT_EQ(icon->depth, Pdepth);
    EXPECT_EQ(report(1), "tarq info on Image cache:\n"
                         "Image: ewmh_mini_icon (1 pixmaps; used 1 times)\n"
                         "1 images in cache (0 reuses) (0 masks, 0 alpha channels => 1 pixmaps)\n");
    PDestroyTarqPicture(dpy, icon);
    EXPECT_EQ(TarqPictureList, nullptr);

    // Taking the pixmaps over and freeing only the record.
    Pixmap pm2 = XCreatePixmap(dpy, root_of(dpy), 2, 2, Pdepth);
    TarqPicture *wrapped =
      PLoadTarqPictureFromPixmap(dpy, root_of(dpy), strdup("mine"), pm2, None, None, 2, 2, 0, nullptr, 0);
    // Frees the record but not its pixmap, which the test must then free itself.
    PFreeTarqPictureData(wrapped);
    Window root;
    int x, y;
    unsigned w, h, bw, depth;
    EXPECT_NE(XGetGeometry(dpy, pm2, &root, &x, &y, &w, &h, &bw, &depth), 0) << "the pixmap stays";
    XFreePixmap(dpy, pm2);
  });
}

// On a dynamic 8-bit colour table the picture holds one reference per distinct pixel, and
// its last destroy gives them back.
TEST(PictureCache, DestroyGivesDynamicColoursBack)
{
  // with_library is not used here because the environment variable must be set in the child before
  // the library starts. The server is still started in the parent, so it outlives the child.
  server(Server::Pseudo8);
  tarq_test::in_child([] {
    setenv("TARQ_COLORLIMIT", "64:0010", 1);
    Display *dpy = open_library(Server::Pseudo8);
    ASSERT_NE(dpy, nullptr);
    // table_uses sums over PColorLimit entries, so with a limit of 0 the comparisons below would
    // pass without testing anything.
    ASSERT_GT(PColorLimit, 0);
    ASSERT_EQ(PUseDynamicColors, 1);
    // Later checks are relative to this baseline, as the table may already hold uses after
    // start-up.
    unsigned long before = table_uses();
    TempDir dir;
    std::vector<uint32_t> px;
    // Gives 16 distinct opaque colours: the last step, i = 15, is 0xf0e1c3, so no channel
    // overflows into its neighbour.
    for (int i = 0; i < 16; i++)
      px.push_back(0xff000000u | (uint32_t)(i * 0x100f0d));
    write_png(dir.file("c.png"), 4, 4, px);
    TarqPicture *p = cache(dpy, dir.path(), "c.png");
    ASSERT_NE(p, nullptr);
    EXPECT_GT(p->nalloc_pixels, 1);
    ASSERT_NE(p->alloc_pixels, nullptr);
    EXPECT_EQ(table_uses(), before + (unsigned long)p->nalloc_pixels);
    TarqPicture *q = cache(dpy, dir.path(), "c.png");
    EXPECT_EQ(q, p);
    PDestroyTarqPicture(dpy, q);
    // The cache hit took no further colours, and dropping one of two references returns none.
    // Reading p is still valid because one reference remains.
    EXPECT_EQ(table_uses(), before + (unsigned long)p->nalloc_pixels);
    PDestroyTarqPicture(dpy, p);
    EXPECT_EQ(table_uses(), before);
  });
}

} // namespace
