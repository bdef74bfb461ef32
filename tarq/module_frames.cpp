// Module command frames: read from a module's non-blocking pipe as far as bytes have arrived, completed across calls, checked and cut into received commands.
#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "safemalloc.h"
#include "misc.h"
#include "module_commands.h"
#include "module_delivery.h"

namespace {

const size_t WORD = sizeof(unsigned long);

unsigned long frame_word(const tmodule *module, size_t index)
{
	unsigned long w;
	memcpy(&w, module->xframe + index * WORD, WORD);
	return w;
}

// The frame size up to the end of the part being read: window word, length word, text, continue word.
size_t frame_part_end(const tmodule *module)
{
	size_t have = (size_t)module->xframeLen;
	if (have < 2 * WORD)
	{
		return have < WORD ? WORD : 2 * WORD;
	}
	size_t size = frame_word(module, 1);
	return have < 2 * WORD + size ? 2 * WORD + size : 3 * WORD + size;
}

} // namespace

void module_frame_fail(tmodule *module)
{
	size_t have = (size_t)module->xframeLen;
	module->xframeLen = 0;
	// Dropped before logging: the error broadcast must not go to this module.
	module_kill(module);
	if (have < WORD)
	{
		return;
	}
	if (have < 2 * WORD)
	{
		tarq_msg(ERR, "module_receive", "Fail to read command size (Module: %p, read: %i, size: %i)",
			(void *)module, (int)(have - WORD), (int)WORD);
		return;
	}
	size_t size = frame_word(module, 1);
	if (have < 2 * WORD + size)
	{
		tarq_msg(ERR, "module_receive", "Fail to read command (Module: %p, read: %i, size: %ld)", (void *)module,
			(int)(have - 2 * WORD), (long)size);
		return;
	}
	tarq_msg(ERR, "module_receive", "Module %p, Size Problems (read: %d, size: %d)", (void *)module,
		(int)(have - 2 * WORD - size), (int)WORD);
}

tmodule_input *module_receive(tmodule *module)
{
	for (;;)
	{
		size_t have = (size_t)module->xframeLen;
		size_t end = frame_part_end(module);
		ssize_t n;
		do
		{
			n = read(module->xreadPipe, module->xframe + have, end - have);
		} while (n < 0 && errno == EINTR);
		if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
		{
			// the rest of the frame has not come yet
			return nullptr;
		}
		if (n <= 0)
		{
			// end of file or a broken pipe: the frame can never be completed
			module_frame_fail(module);
			return nullptr;
		}
		if (have == 0)
		{
			module->xframeStartMs = module_clock_ms();
		}
		module->xframeLen += (int)n;
		if ((size_t)module->xframeLen < end)
		{
			continue;
		}
		if (end == 2 * WORD && frame_word(module, 1) > MAX_MODULE_INPUT_TEXT_LEN)
		{
			unsigned long size = frame_word(module, 1);
			module->xframeLen = 0;
			module_kill(module);
			tarq_msg(ERR, "module_receive", "Module(%p) command is too big (%ld), limit is %d", (void *)module,
				(long)size, MAX_MODULE_INPUT_TEXT_LEN);
			return nullptr;
		}
		if (end > 2 * WORD && end == 3 * WORD + frame_word(module, 1))
		{
			break;
		}
	}
	unsigned long size = frame_word(module, 1);
	unsigned long cont;
	memcpy(&cont, module->xframe + 2 * WORD + size, WORD);
	tmodule_input *input = (tmodule_input *)safemalloc((int)(sizeof(tmodule_input) + size + 1));
	input->window = frame_word(module, 0);
	input->module = module;
	input->command = (char *)(input + 1);
	memcpy(input->command, module->xframe + 2 * WORD, size);
	input->command[size] = '\0';
	module->xframeLen = 0;
	if (cont == 0)
	{
		module_kill(module);
	}
	return input;
}
