// The console server's terminal command line: terminal program, title and name, user options, then the client.
#pragma once

#include <string>
#include <vector>

// The argument list (without the terminating null) for the terminal that runs client_path, from the module's
// user arguments: "-terminal P" picks the program, "-e" ends the options and its followers replace the client.
inline std::vector<std::string> console_terminal_args(const std::string &name, const std::string &client_path,
	const std::vector<std::string> &user)
{
	std::vector<std::string> args = {"xterm", "-title", name, "-name", name};
	size_t i = 0;
	bool stopped = false;
	for (; i < user.size(); i++)
	{
		if (user[i] == "-terminal")
		{
			if (i + 1 < user.size())
			{
				args[0] = user[++i];
			}
			continue;
		}
		if (user[i] == "-e")
		{
			stopped = true;
			break;
		}
		args.push_back(user[i]);
	}
	args.push_back("-e");
	if (stopped && i + 1 < user.size())
	{
		args.insert(args.end(), user.begin() + (long)i + 1, user.end());
	}
	else
	{
		args.push_back(client_path);
	}
	return args;
}
