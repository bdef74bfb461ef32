// Message catalogues: gettext over an ordered search list of (text domain, catalogue directory) pairs.
#pragma once

// Sets up translation for a program; on failure translation stays off.
void TGettextInit(const char *domain, const char *dir, const char *module);
// The first real translation of `str` along the search list, else `str` itself.
const char *TGettext(char *str);
// A new trimmed copy of the translation (cut at the first newline); NULL for NULL. The caller frees it.
char *TGettextCopy(char *str);
// The LocalePath command: "dir;domain" entries separated by ':', '+' standing for the current list,
// "None" for no translation, an empty path for the default entry alone.
void TGettextSetLocalePath(const char *path);
// Prints the search list for PrintInfo on standard error.
void TGettextPrintLocalePath(int verbose);

void tgettext_add_one_path(char *path, int position);
void tgettext_free_tgpath_list(void);
