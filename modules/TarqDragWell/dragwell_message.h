// Drag well messages: the DragType and DragData options of a text sent to the module, and the text offered at a drop.
#pragma once

#include <string>

struct DragWellMessage
{
	bool has_type = false;
	std::string type = "text/uri-list";
	std::string data;
};

// Options separated by commas outside quotes; an empty option ends the list.
DragWellMessage parseTarqMessage(const char *text);

// The data as offered: unchanged under a given type, else a file address on this host.
std::string drop_text(const DragWellMessage &m, const char *hostname);
