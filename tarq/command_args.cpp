// Splitting a Restart command line into program arguments like a simple shell: quotes, backslashes, ~ and $VAR.
#include <cctype>
#include <cstring>

#include "envvar.h"

#include "quit.h"
#include "startup.h"

// Room for the words with their terminators; the counter must stay below 255.
#define ARG_STRING_SIZE 256
// Words are built in this one static buffer and argv receives pointers into it, so a result lasts
// until the next call. The outer loop makes one word per turn; the inner loop copies its
// characters, expands ~ and variables and tracks quotes, while total_arg_len counts the bytes
// used, terminators included. Failure gives a negative number with a text in *error_msg; success
// gives the word count and a NULL after the last word.
static char arg_string[ARG_STRING_SIZE];

int parse_command_args(const char *command, char **argv, int max_argc, const char **error_msg)
{
	const char *cptr = command;
	char *aptr = arg_string;
	int total_arg_len = 0;
	int argc = 0;

	*error_msg = "";
	if (command == NULL)
	{
		*error_msg = "No command";
		return -1;
	}
	// One slot stays free for the closing NULL: with max_argc 10, nine words are taken and later
	// text is ignored.
	while (argc < max_argc - 1)
	{
		int is_dquote = 0;
		int is_too_long = 0;
		int is_last_backslash = 0;

		while (isspace((unsigned char)*cptr))
			cptr++;
		if (*cptr == '\0')
			break;
		argv[argc] = aptr;
		while ((is_dquote || !isspace((unsigned char)*cptr)) && *cptr != '\0' && total_arg_len < 255)
		{
			if (*cptr == '"')
			{
				is_dquote = !is_dquote;
				cptr++;
			}
			else if (*cptr == '\'' && !is_dquote)
			{
				cptr++;
				while (*cptr != '\'' && *cptr != '\0' && total_arg_len < 255)
				{
					if (*cptr == '\\' && cptr[1] != '\0')
						cptr++;
					*aptr++ = *cptr++;
					total_arg_len++;
				}
				if (*cptr == '\0')
				{
					*error_msg = "No closing single quote";
					return -3;
				}
				if (*cptr == '\'')
					cptr++;
			}
			else if (*cptr == '~' && !is_dquote)
			{
				int len = (int)strlen(home_dir);
				if (total_arg_len + len >= 256)
				{
					is_too_long = 1;
					break;
				}
				memcpy(aptr, home_dir, len);
				aptr += len;
				total_arg_len += len;
				cptr++;
			}
			else if (*cptr == '$')
			{
				int beg, end;
				const char *value = getFirstEnv(cptr, &beg, &end);

				// A $ that starts no known variable is copied as an ordinary character.
				if (value == NULL || beg != 0)
				{
					*aptr++ = *cptr++;
					total_arg_len++;
					continue;
				}
				int len = (int)strlen(value);
				if (total_arg_len + len >= 256)
				{
					is_too_long = 1;
					break;
				}
				memcpy(aptr, value, len);
				aptr += len;
				total_arg_len += len;
				cptr += end;
			}
			else
			{
				if (*cptr == '\\')
				{
					if (cptr[1] != '\0')
						cptr++;
					else
						is_last_backslash = 1;
				}
				*aptr++ = *cptr++;
				total_arg_len++;
			}
		}
		if (is_last_backslash)
		{
			*error_msg = "Unexpected last backslash";
			return -2;
		}
		if (is_too_long || total_arg_len >= 255)
		{
			*error_msg = "The command is too long";
			// The number of finished words is part of the code: failing in the third word gives
			// -102.
			return -(100 + argc);
		}
		if (is_dquote)
		{
			*error_msg = "No closing double quote";
			return -4;
		}
		*aptr++ = '\0';
		total_arg_len++;
		argc++;
	}
	argv[argc] = NULL;
	if (argc == 0)
		*error_msg = "Void command";
	return argc;
}
