// Text shadows: the directions a font's shadow reaches and the iterator over the positions of its copies.
#include "Tlocale.h"

#include <stdlib.h>

// Works out how far a font's shadow reaches and steps through the positions at which its copies
// are drawn. TlocaleInitGstpArgs fills the iterator's state from the font and the string's
// rotation and must run first. TlocaleGetShadowTextPosition then gives one shadow copy per call
// and returns 1, resuming from the counters kept in args, until it returns 0 with the text's own
// position.
int TlocaleShadowS(TlocaleFont *flf)
{
  return flf->shadow_size > 0 ? flf->shadow_size + flf->shadow_offset : 0;
}

int TlocaleShadowReachesNorth(TlocaleFont *flf)
{
  return flf->shadow_size > 0 && (flf->flags.shadow_dir & (MULTI_DIR_N | MULTI_DIR_NE | MULTI_DIR_NW)) != 0;
}

int TlocaleShadowReachesSouth(TlocaleFont *flf)
{
  return flf->shadow_size > 0 && (flf->flags.shadow_dir & (MULTI_DIR_S | MULTI_DIR_SE | MULTI_DIR_SW)) != 0;
}

int TlocaleShadowReachesWest(TlocaleFont *flf)
{
  return flf->shadow_size > 0 && (flf->flags.shadow_dir & (MULTI_DIR_W | MULTI_DIR_NW | MULTI_DIR_SW)) != 0;
}

int TlocaleShadowReachesEast(TlocaleFont *flf)
{
  return flf->shadow_size > 0 && (flf->flags.shadow_dir & (MULTI_DIR_E | MULTI_DIR_NE | MULTI_DIR_SE)) != 0;
}

void TlocaleInitGstpArgs(tlocale_gstp_args *args, TlocaleFont *flf, TlocaleWinString *fws, int start_x, int start_y)
{
  int s = TlocaleShadowS(flf);
  args->step = 0;
  args->offset = flf->shadow_offset + 1;
  // With shadow_size 2 and shadow_offset 1, offset is 2 and outer_offset is 3, so copies lie 2 and
  // 3 pixels out.
  args->outer_offset = flf->shadow_offset + flf->shadow_size;
  args->size = flf->shadow_size;
  args->sdir = flf->flags.shadow_dir;
  args->rot = (rotation_t)fws->flags.text_rotation;
  args->direction = MULTI_DIR_NONE;
  args->inter_step = 0;
  args->num_inter_steps = 0;
  args->x_sign = 0;
  args->y_sign = 0;
  args->orig_x = start_x;
  args->orig_y = start_y;
  // Rotation decides which side of the font's shadow points left on the screen: south at 90
  // degrees, east at 180, north at 270. That side shifts x by s; y is shifted only at 90 and 270.
  switch (args->rot)
  {
  case ROTATION_90:
    args->orig_x += TlocaleShadowReachesSouth(flf) ? s : 0;
    args->orig_y += TlocaleShadowReachesWest(flf) ? s : 0;
    break;
  case ROTATION_180:
    args->orig_x += TlocaleShadowReachesEast(flf) ? s : 0;
    break;
  case ROTATION_270:
    args->orig_x += TlocaleShadowReachesNorth(flf) ? s : 0;
    args->orig_y += TlocaleShadowReachesEast(flf) ? s : 0;
    break;
  default:
    args->orig_x += TlocaleShadowReachesWest(flf) ? s : 0;
    break;
  }
}

int TlocaleGetShadowTextPosition(int *x, int *y, tlocale_gstp_args *args)
{
  while (args->size > 0)
  {
    if (args->step == 0 || args->inter_step >= args->num_inter_steps)
    {
      multi_direction_t d = args->direction;
      gravity_get_next_multi_dir((multi_direction_t)args->sdir, &d);
      args->direction = d;
      if (d == MULTI_DIR_NONE)
        break;
      args->inter_step = 0;
      if (d == MULTI_DIR_C)
      {
        // With outer_offset 3 and offset 2 the square has 7 by 7 = 49 cells; the inner 3 by 3 are
        // skipped, which leaves 40 copies.
        int side = 2 * args->outer_offset + 1;
        args->num_inter_steps = side * side;
      }
      else
      {
        int dx, dy;
        gravity_split_xy_dir(&dx, &dy, gravity_multi_dir_to_dir(d));
        gravity_rotate_xy(args->rot, gravity_dir_to_sign_one_axis((direction_t)dx),
                          gravity_dir_to_sign_one_axis((direction_t)dy),
                          &args->x_sign, &args->y_sign);
        args->num_inter_steps = args->size;
      }
    }
    if (args->direction == MULTI_DIR_C)
    {
      int side = 2 * args->outer_offset + 1;
      bool found = false;
      while (args->inter_step < args->num_inter_steps)
      {
        int dx = args->inter_step % side - args->outer_offset;
        int dy = args->inter_step / side - args->outer_offset;
        // Counted before the skip test, so that skipped cells advance too and the next call
        // resumes after this cell.
        args->inter_step++;
        if (abs(dx) < args->offset && abs(dy) < args->offset)
          continue;
        *x = args->orig_x + dx;
        *y = args->orig_y + dy;
        found = true;
        break;
      }
      args->step++;
      if (found)
        return 1;
      continue;
    }
    int dist = args->offset + args->inter_step;
    *x = args->orig_x + dist * args->x_sign;
    *y = args->orig_y + dist * args->y_sign;
    args->inter_step++;
    args->step++;
    return 1;
  }
  *x = args->orig_x;
  *y = args->orig_y;
  // When the directions have run out, direction is MULTI_DIR_NONE again, so a further call would
  // restart the walk.
  return 0;
}
