// Button actions: the ten action slots of a button.
#include "actions.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Parse.h"
#include "safemalloc.h"

void AddButtonAction(button_info *b, int n, const char *action)
{
	if (!b || n < 0 || n >= NUMBER_OF_ACTIONS || !action)
	{
		fprintf(stderr, "%s: BUG: AddButtonAction failed\n", MyName);
		exit(2);
	}
	if (b->flags.b_Action && b->action)
	{
		free(b->action[n]);
		b->action[n] = nullptr;
	}
	else
	{
		b->action = (char **)safecalloc(NUMBER_OF_ACTIONS, (int)sizeof(char *));
		b->flags.b_Action = 1;
	}
	while (isspace((unsigned char)*action))
	{
		action++;
	}
	size_t len = strlen(action);
	if (len > 1 && (action[0] == '"' || action[0] == '\'' || action[0] == '`'))
	{
		// Only a quote that closes exactly at the end encloses the whole action.
		const char *end = SkipQuote(action, nullptr, nullptr, nullptr);
		if (*end == 0 && end[-1] == action[0])
		{
			char *copy = (char *)safemalloc((int)len - 1);
			memcpy(copy, action + 1, len - 2);
			copy[len - 2] = 0;
			b->action[n] = copy;
			return;
		}
	}
	b->action[n] = safestrdup(action);
}
