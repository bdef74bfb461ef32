// Conditions in front of commands: cutting the bracketed condition out of a line; Test, TestRc and Break.
#pragma once

// A new string with the text between the brackets of a leading "(...)" or "[...]" (quotes kept),
// or NULL when the line has none.  *restptr gets the text after the closing bracket (the line,
// after leading white space, when there is no bracket; NULL when the closing bracket is missing).
char *CreateFlagString(const char *string, char **restptr);
