// Test driver of the script compiler and interpreter: compiles a script file, dumps the compiled form or runs it.
#include "headless_host.h"

#include "Instructions.h"
#include "script.h"

#include "Colorset.h"
#include "TGettext.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

int alloc_colorset(int n)
{
  AllocColorset(n);
  return n < MAX_COLORSETS;
}
void gettext_init(void) { TGettextInit("TarqScript", "/usr/local/share/locale", "TarqScript"); }
void set_locale_path(const char *path) { TGettextSetLocalePath(path); }
const char *gettext_of(const char *text) { return TGettext((char *)text); }

void print_text(const char *label, const char *s)
{
  if (s)
    printf(" %s={%s}", label, s);
  else
    printf(" %s=none", label);
}

// dump_instr and dump_bloc call each other, since an instruction can hold blocks, so one of them
// must be declared ahead.
void dump_bloc(const Bloc *b, int depth);

void dump_instr(const Instr &in, int depth)
{
  // An instruction of type 14 ends with two block operands and types 15 and 16 with one; other
  // types have none. Type 14 with NbArg 5 thus prints TabArg[0] to TabArg[2] as numbers and treats
  // TabArg[3] and TabArg[4] as blocks.
  int blocks = in.Type == 14 ? 2 : (in.Type == 15 || in.Type == 16) ? 1 : 0;
  printf("%*sinstr %d nbarg=%d:", depth * 2, "", in.Type, in.NbArg);
  for (int i = 0; i < in.NbArg - blocks; i++)
    printf(" %lld", (long long)in.TabArg[i]);
  // The instruction's line only tells whether each block is there; the contents follow after the
  // newline, one level deeper, so that the line stays whole.
  for (int i = in.NbArg - blocks; i < in.NbArg; i++)
    printf(code_block(in.TabArg[i]) ? " block" : " none");
  printf("\n");
  for (int i = in.NbArg - blocks; i < in.NbArg; i++)
    if (code_block(in.TabArg[i]))
      dump_bloc(code_block(in.TabArg[i]), depth + 1);
}

void dump_bloc(const Bloc *b, int depth)
{
  printf("%*sblock nbinstr=%d\n", depth * 2, "", b->NbInstr);
  // NbInstr is the index of the last instruction, not a count, hence the <=. A value of -1 prints
  // the block line alone. nbobj, NbCase and NbVar below are last indexes too.
  for (int i = 0; i <= b->NbInstr; i++)
    dump_instr(b->TabInstr[i], depth + 1);
}

void dump(void)
{
  const ScriptProp *p = scriptprop;
  printf("header x=%d y=%d width=%d height=%d colorset=%d", p->x, p->y, p->width, p->height, p->colorset);
  print_text("title", p->titlewin);
  print_text("font", p->font);
  print_text("icon", p->icon);
  print_text("fore", p->forecolor);
  print_text("back", p->backcolor);
  print_text("shadow", p->shadcolor);
  print_text("hilight", p->hilicolor);
  printf("\n");
  const char *names[] = {"init", "periodic", "quitfunc"};
  const Bloc *blocks[] = {p->initbloc, p->periodictasks, p->quitfunc};
  for (int i = 0; i < 3; i++)
    if (blocks[i]) {
      printf("%s\n", names[i]);
      dump_bloc(blocks[i], 1);
    }
  for (int w = 0; w <= nbobj; w++) {
    const TabObj &o = tabobj[w];
    printf("widget %d id=%d x=%d y=%d width=%d height=%d value=%d min=%d max=%d colorset=%d flags=%d,%d,%d,%d,%d",
           w, o.id, o.x, o.y, o.width, o.height, o.value, o.value2, o.value3, o.colorset, o.flags[0], o.flags[1],
           o.flags[2], o.flags[3], o.flags[4]);
    print_text("type", o.type);
    print_text("title", o.title);
    print_text("swallow", o.swallow);
    print_text("icon", o.icon);
    print_text("font", o.font);
    print_text("fore", o.forecolor);
    print_text("back", o.backcolor);
    print_text("shadow", o.shadcolor);
    print_text("hilight", o.hilicolor);
    printf("\n");
    // TabCObj and TabIObj are read only for indexes below NbCaseTables, so this test must come
    // before them.
    if (w >= NbCaseTables)
      continue;
    printf("cases %d%s\n", TabCObj[w].NbCase, TabIObj[w] ? "" : " noblocks");
    for (int c = 0; c <= TabCObj[w].NbCase; c++) {
      printf("case %d\n", TabCObj[w].LstCase[c]);
      dump_bloc(&TabIObj[w][c], 1);
    }
  }
  for (int v = 0; v <= NbVar; v++)
    printf("var %d name={%s} value={%s}\n", v, TabNVar[v].c_str(), TabVVar[v].c_str());
}

int usage()
{
  fprintf(stderr, "usage: tqs-run [--dump|--run] FILE [ARG...]\n");
  return 64;
}

} // namespace

int main(int argc, char **argv)
{
  int i = 1;
  bool want_dump = false, want_run = false;
  // At most one option is taken, and only as the first argument. With neither option the script is
  // just compiled, which is how the error tests use the driver.
  if (i < argc && strcmp(argv[i], "--dump") == 0)
    want_dump = true, i++;
  else if (i < argc && strcmp(argv[i], "--run") == 0)
    want_run = true, i++;
  if (i >= argc)
    return usage();
  const char *file = argv[i++];
  FILE *f = fopen(file, "rb");
  if (!f) {
    fprintf(stderr, "tqs-run: cannot open %s\n", file);
    return 66;
  }
  std::vector<unsigned char> data;
  unsigned char buf[65536];
  // Reading in binary and inserting by length keeps NUL and carriage return bytes, which the
  // scanner treats as parts of words.
  for (size_t n; (n = fread(buf, 1, sizeof(buf), f)) > 0;)
    data.insert(data.end(), buf, buf + n);
  fclose(f);

  // The hooks must be in place before the compile starts, as script_host is the table through
  // which it reaches them.
  headless_host.alloc_colorset = alloc_colorset;
  headless_host.gettext_init = gettext_init;
  headless_host.gettext_set_locale_path = set_locale_path;
  headless_host.gettext = gettext_of;
  // i is now past the file name, so the rest belongs to the script: for "--run c.tqs one" i is 3
  // and argc 4, which passes the single argument "one".
  HeadlessHostSetup(stdout, argc - i, argv + i);
  script_host = &headless_host;

  int r = CompileScript(file, data.data(), data.size());
  fflush(stdout);
  // Only COMPILE_EXIT stops here, with status 1. Any other result goes on to the dump or the run
  // and becomes the exit status.
  if (r == COMPILE_EXIT) {
    FreeScript();
    return 1;
  }
  if (want_dump)
    dump();
  if (want_run)
    HeadlessRun();
  FreeScript();
  return r;
}
