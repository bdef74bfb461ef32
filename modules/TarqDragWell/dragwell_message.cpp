// Drag well messages: splitting at commas outside quotes, the two option words, and the file address of untyped data.
#include "dragwell_message.h"

#include <string.h>
#include <strings.h>

#include <vector>

namespace {

std::string trim(const std::string &s)
{
	size_t a = s.find_first_not_of(" \t\n");
	if (a == std::string::npos)
	{
		return "";
	}
	size_t b = s.find_last_not_of(" \t\n");
	return s.substr(a, b - a + 1);
}

std::vector<std::string> split_options(const char *text)
{
	std::vector<std::string> out;
	std::string cur;
	char quote = 0;
	for (const char *p = text; *p; p++)
	{
		if (quote)
		{
			if (*p == quote)
			{
				quote = 0;
			}
		}
		else if (*p == '"' || *p == '\'' || *p == '`')
		{
			quote = *p;
		}
		else if (*p == ',')
		{
			out.push_back(cur);
			cur.clear();
			continue;
		}
		cur += *p;
	}
	out.push_back(cur);
	return out;
}

} // namespace

DragWellMessage parseTarqMessage(const char *text)
{
	DragWellMessage m;
	for (const std::string &raw : split_options(text ? text : ""))
	{
		std::string opt = trim(raw);
		if (opt.empty())
		{
			break;
		}
		size_t sp = opt.find_first_of(" \t");
		std::string word = opt.substr(0, sp);
		std::string rest = sp == std::string::npos ? "" : trim(opt.substr(sp));
		if (strcasecmp(word.c_str(), "DragType") == 0)
		{
			m.has_type = true;
			m.type = rest;
		}
		else if (strcasecmp(word.c_str(), "DragData") == 0)
		{
			m.data = rest;
		}
	}
	if (!m.has_type)
	{
		m.type = "text/uri-list";
	}
	return m;
}

std::string drop_text(const DragWellMessage &m, const char *hostname)
{
	if (m.has_type)
	{
		return m.data;
	}
	std::string host = hostname ? hostname : "";
	if (host.size() > 64)
	{
		host.resize(64);
	}
	return "file://" + host + m.data;
}
