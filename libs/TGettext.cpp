// Message catalogues: the search list of domains and directories, rebinding gettext only when the entry changes.
#include "TGettext.h"

#include "Parse.h"
#include "Strings.h"
#include "envvar.h"
#include "safemalloc.h"
#include "tlist.h"

#include <libintl.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Translates strings through gettext along an ordered list of domain and directory pairs held in
// file-level state. Lookups return their argument until TGettextInit has succeeded. A lookup tries
// the head of the list, then the later entries, rebinding gettext as it goes, and TGLastPath
// records the pair gettext is bound to, so repeated hits on the head cost no rebinding. Setting a
// path rebuilds or extends the list and clears that record, which makes the next lookup bind
// again.
typedef struct
{
  char *domain;
  char *dir;
} TGettextPath;

int TGettextInitOk = 0;
char *TGDefaultDir = NULL;
char *TGDefaultDomain = NULL;
const char *TGModuleName = NULL;
tlist *TGPathList = NULL;
TGettextPath *TGLastPath = NULL;

TGettextPath *new_path(const char *domain, const char *dir)
{
  TGettextPath *p = tarq_new(TGettextPath);
  p->domain = safestrdup(domain);
  p->dir = safestrdup(dir);
  return p;
}

void bind_path(TGettextPath *p)
{
  bindtextdomain(p->domain, p->dir);
  textdomain(p->domain);
  TGLastPath = p;
}

// Splits `text` at ':' outside quotes; calls `fn` with each non-empty entry text.
template <typename F> void for_each_entry(char *text, F fn)
{
  char *rest = text;
  while (rest != NULL && *rest != 0)
  {
    char *entry = NULL;
    rest = GetQuotedString(rest, &entry, ":", NULL, NULL, NULL);
    if (entry != NULL && *entry != 0)
      fn(entry);
    free(entry);
  }
}

} // namespace

void tgettext_free_tgpath_list(void)
{
  for (tlist *l = TGPathList; l != NULL; l = l->next)
  {
    TGettextPath *p = (TGettextPath *)l->object;
    free(p->domain);
    free(p->dir);
    free(p);
  }
  TGPathList = tlist_free_list(TGPathList);
  // TGLastPath may point at an entry just freed, and the pointer test in TGettext must not match
  // it.
  TGLastPath = NULL;
}

void tgettext_add_one_path(char *path, int position)
{
  char *dir = NULL;
  char *domain = GetQuotedString(path, &dir, ";", NULL, NULL, NULL);
  // Only an absolute directory counts; each half that is absent or unusable takes its default.
  // "/opt/nls;app" gives both values, while "/opt/nls" alone pairs that directory with the default
  // domain.
  const char *use_dir = (dir != NULL && *dir == '/') ? dir : TGDefaultDir;
  const char *use_domain = (domain != NULL && *domain != 0) ? domain : TGDefaultDomain;
  TGPathList = tlist_insert_obj(TGPathList, new_path(use_domain, use_dir), position);
  free(dir);
}

void TGettextInit(const char *domain, const char *dir, const char *module)
{
  setlocale(LC_MESSAGES, "");
  char *bound = bindtextdomain(domain, dir);
  char *current = textdomain(domain);
  if (bound == NULL || current == NULL)
  {
    fprintf(stderr, "[%s][TGettextInit]: <<ERROR>> gettext initialisation fail!\n", module ? module : "");
    return;
  }
  TGModuleName = module;
  free(TGDefaultDir);
  free(TGDefaultDomain);
  // gettext owns the strings it returned, so copies are kept for later default entries.
  TGDefaultDir = safestrdup(bound);
  TGDefaultDomain = safestrdup(current);
  TGettextPath *p = new_path(TGDefaultDomain, TGDefaultDir);
  TGPathList = tlist_append_obj(TGPathList, p);
  // The two calls above already bound gettext to this pair, so the first lookup need not.
  TGLastPath = p;
  TGettextInitOk = 1;
}

const char *TGettext(char *str)
{
  if (!TGettextInitOk || TGPathList == NULL || str == NULL)
    return str;
  TGettextPath *first = (TGettextPath *)TGPathList->object;
  if (TGLastPath != first)
    bind_path(first);
  const char *t = gettext(str);
  // gettext hands back its own argument when it finds nothing, so comparing pointers is enough to
  // detect a miss.
  if (t != str)
    return t;
  for (tlist *l = TGPathList->next; l != NULL; l = l->next)
  {
    bind_path((TGettextPath *)l->object);
    t = gettext(str);
    if (t != str)
      return t;
  }
  return str;
}

char *TGettextCopy(char *str)
{
  if (str == NULL)
    return NULL;
  char *copy = NULL;
  CopyString(&copy, TGettext(str));
  return copy;
}

void TGettextSetLocalePath(const char *path)
{
  if (!TGettextInitOk)
    return;
  TGLastPath = NULL;
  if (path == NULL || *path == 0)
  {
    tgettext_free_tgpath_list();
    TGPathList = tlist_append_obj(TGPathList, new_path(TGDefaultDomain, TGDefaultDir));
    return;
  }
  char *exp = envDupExpand(path, 0);
  if (exp == NULL)
    return;
  if (StrEquals(exp, "None"))
  {
    tgettext_free_tgpath_list();
    free(exp);
    return;
  }
  char *before = NULL;
  char *after = GetQuotedString(exp, &before, "+", NULL, NULL, NULL);
  bool has_plus = exp[strlen(before)] == '+';
  if (strchr(before, '+') != NULL || (after != NULL && strchr(after, '+') != NULL))
  {
    fprintf(stderr, "[%s][SetLocalePath]: To many '+' in locale path specification: %s\n",
            TGModuleName ? TGModuleName : "", path);
    free(before);
    free(exp);
    return;
  }
  // Without '+' the new entries replace the list. With it, "A:B+C" applied to a list holding X
  // gives A, B, X, C: the part after '+' goes to the end, and the part before it is inserted at 0,
  // 1 and so on, keeping its order.
  if (!has_plus)
    tgettext_free_tgpath_list();
  if (has_plus && after != NULL)
    for_each_entry(after, [](char *entry) { tgettext_add_one_path(entry, -1); });
  int position = 0;
  for_each_entry(before, [&position](char *entry) { tgettext_add_one_path(entry, position++); });
  free(before);
  free(exp);
}

void TGettextPrintLocalePath(int verbose)
{
  (void)verbose;
  if (!TGettextInitOk)
    return;
  fprintf(stderr, "tarq NLS gettext path:\n");
  for (tlist *l = TGPathList; l != NULL; l = l->next)
  {
    TGettextPath *p = (TGettextPath *)l->object;
    fprintf(stderr, "  dir: %s, domain: %s\n", p->dir, p->domain);
  }
}
