// Test session manager: listens for XSMP clients, prints what they send as lines and runs the requests read from standard input.
//
// Output lines: "listening <ids>", "register <n> <previous id or -> <id>", "props <n> <count>" followed by one
// "prop <n> <name> <type> <values>" line each (texts joined by '|', CARD8 values as decimal bytes), "phase2 <n>",
// "done <n> <0|1>", "request <n> <type> <shutdown> <interact> <fast> <global>", "closed <n>".
// Input lines: "save <n> local|global|both", "shutdown <n>" (a local save before the end of the session, whose
// phase 2 waits for "grant <n>"), "cancel <n>" (the shutdown is cancelled), "die <n>", "cut <n>" (the link is cut
// without a word).
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

namespace {

struct Client
{
	int n;
	SmsConn sms;
	IceConn ice;
	bool is_closed;
	bool is_phase2_held;
};

std::vector<Client *> clients;
std::vector<IceConn> connections;

void say(const std::string &line)
{
	fputs((line + "\n").c_str(), stdout);
	fflush(stdout);
}

Bool accept_any_host(char *)
{
	return True;
}

void ignore_io_error(IceConn)
{
}

Status register_client(SmsConn sms, SmPointer data, char *previous_id)
{
	Client *c = (Client *)data;
	char *id = SmsGenerateClientID(sms);
	say("register " + std::to_string(c->n) + " " + (previous_id ? previous_id : "-") + " " + (id ? id : "-"));
	free(previous_id);
	Status ok = SmsRegisterClientReply(sms, id);
	free(id);
	return ok;
}

void interact_request(SmsConn, SmPointer, int)
{
}

void interact_done(SmsConn, SmPointer, Bool)
{
}

void save_yourself_request(SmsConn, SmPointer data, int type, Bool shutdown, int interact, Bool fast, Bool global)
{
	Client *c = (Client *)data;
	say("request " + std::to_string(c->n) + " " + std::to_string(type) + " " + std::to_string(shutdown ? 1 : 0) + " " +
		std::to_string(interact) + " " + std::to_string(fast ? 1 : 0) + " " + std::to_string(global ? 1 : 0));
}

void save_yourself_phase2_request(SmsConn sms, SmPointer data)
{
	Client *c = (Client *)data;
	say("phase2 " + std::to_string(c->n));
	if (!c->is_phase2_held)
	{
		SmsSaveYourselfPhase2(sms);
	}
}

void save_yourself_done(SmsConn sms, SmPointer data, Bool success)
{
	Client *c = (Client *)data;
	say("done " + std::to_string(c->n) + " " + std::to_string(success ? 1 : 0));
	SmsSaveComplete(sms);
}

void close_connection(SmsConn sms, SmPointer data, int count, char **reasons)
{
	Client *c = (Client *)data;
	SmFreeReasons(count, reasons);
	say("closed " + std::to_string(c->n));
	SmsCleanUp(sms);
	IceSetShutdownNegotiation(c->ice, False);
	IceCloseConnection(c->ice);
	c->is_closed = true;
}

void set_properties(SmsConn, SmPointer data, int count, SmProp **props)
{
	Client *c = (Client *)data;
	say("props " + std::to_string(c->n) + " " + std::to_string(count));
	for (int i = 0; i < count; i++)
	{
		SmProp *p = props[i];
		std::string values;
		for (int k = 0; k < p->num_vals; k++)
		{
			if (strcmp(p->type, SmCARD8) == 0)
			{
				for (int b = 0; b < p->vals[k].length; b++)
				{
					values += b ? "," : "";
					values += std::to_string(((unsigned char *)p->vals[k].value)[b]);
				}
			}
			else
			{
				values += k ? "|" : "";
				values.append((char *)p->vals[k].value, p->vals[k].length);
			}
		}
		say("prop " + std::to_string(c->n) + " " + p->name + " " + p->type + " " + values);
		SmFreeProperty(p);
	}
	free(props);
}

void delete_properties(SmsConn, SmPointer, int count, char **names)
{
	for (int i = 0; i < count; i++)
	{
		free(names[i]);
	}
	free(names);
}

void get_properties(SmsConn sms, SmPointer)
{
	SmsReturnProperties(sms, 0, nullptr);
}

Status new_client(SmsConn sms, SmPointer, unsigned long *mask, SmsCallbacks *cb, char **)
{
	Client *c = new Client{(int)clients.size(), sms, SmsGetIceConnection(sms), false, false};
	clients.push_back(c);
	memset(cb, 0, sizeof(*cb));
	cb->register_client.callback = register_client;
	cb->interact_request.callback = interact_request;
	cb->interact_done.callback = interact_done;
	cb->save_yourself_request.callback = save_yourself_request;
	cb->save_yourself_phase2_request.callback = save_yourself_phase2_request;
	cb->save_yourself_done.callback = save_yourself_done;
	cb->close_connection.callback = close_connection;
	cb->set_properties.callback = set_properties;
	cb->delete_properties.callback = delete_properties;
	cb->get_properties.callback = get_properties;
	cb->register_client.manager_data = c;
	cb->interact_request.manager_data = c;
	cb->interact_done.manager_data = c;
	cb->save_yourself_request.manager_data = c;
	cb->save_yourself_phase2_request.manager_data = c;
	cb->save_yourself_done.manager_data = c;
	cb->close_connection.manager_data = c;
	cb->set_properties.manager_data = c;
	cb->delete_properties.manager_data = c;
	cb->get_properties.manager_data = c;
	*mask = 0x3ff;
	return 1;
}

void watch(IceConn conn, IcePointer, Bool opening, IcePointer *)
{
	if (opening)
	{
		connections.push_back(conn);
		return;
	}
	for (size_t i = 0; i < connections.size(); i++)
	{
		if (connections[i] == conn)
		{
			connections.erase(connections.begin() + i);
			break;
		}
	}
}

Client *client_number(int n)
{
	return (n >= 0 && n < (int)clients.size() && !clients[n]->is_closed) ? clients[n] : nullptr;
}

void run_request(const char *line)
{
	char verb[32] = "", arg[32] = "";
	int n = -1;
	if (sscanf(line, "%31s %d %31s", verb, &n, arg) < 2)
	{
		return;
	}
	Client *c = client_number(n);
	if (c == nullptr)
	{
		say("no client " + std::to_string(n));
		return;
	}
	if (strcmp(verb, "save") == 0)
	{
		int type = strcmp(arg, "global") == 0 ? SmSaveGlobal : strcmp(arg, "both") == 0 ? SmSaveBoth : SmSaveLocal;
		SmsSaveYourself(c->sms, type, False, SmInteractStyleNone, False);
	}
	else if (strcmp(verb, "shutdown") == 0)
	{
		c->is_phase2_held = true;
		SmsSaveYourself(c->sms, SmSaveLocal, True, SmInteractStyleNone, False);
	}
	else if (strcmp(verb, "grant") == 0)
	{
		c->is_phase2_held = false;
		SmsSaveYourselfPhase2(c->sms);
	}
	else if (strcmp(verb, "die") == 0)
	{
		SmsDie(c->sms);
	}
	else if (strcmp(verb, "cancel") == 0)
	{
		SmsShutdownCancelled(c->sms);
	}
	else if (strcmp(verb, "cut") == 0)
	{
		shutdown(IceConnectionNumber(c->ice), SHUT_RDWR);
	}
	IceFlush(c->ice);
}

} // namespace

int main()
{
	char error[256] = "";
	int count = 0;
	IceListenObj *listen = nullptr;

	signal(SIGPIPE, SIG_IGN);
	IceSetIOErrorHandler(ignore_io_error);
	if (!SmsInitialize("smpeer", "1.0", new_client, nullptr, accept_any_host, sizeof(error), error) ||
		!IceListenForConnections(&count, &listen, sizeof(error), error))
	{
		fprintf(stderr, "smpeer: %s\n", error);
		return 1;
	}
	for (int i = 0; i < count; i++)
	{
		IceSetHostBasedAuthProc(listen[i], accept_any_host);
	}
	IceAddConnectionWatch(watch, nullptr);
	char *ids = IceComposeNetworkIdList(count, listen);
	say(std::string("listening ") + ids);
	free(ids);

	std::string input;
	for (;;)
	{
		fd_set in;
		FD_ZERO(&in);
		FD_SET(0, &in);
		int top = 0;
		for (int i = 0; i < count; i++)
		{
			int fd = IceGetListenConnectionNumber(listen[i]);
			FD_SET(fd, &in);
			top = fd > top ? fd : top;
		}
		for (IceConn c : connections)
		{
			int fd = IceConnectionNumber(c);
			FD_SET(fd, &in);
			top = fd > top ? fd : top;
		}
		if (select(top + 1, &in, nullptr, nullptr, nullptr) < 0)
		{
			if (errno == EINTR)
			{
				continue;
			}
			return 1;
		}
		if (FD_ISSET(0, &in))
		{
			char buf[512];
			ssize_t got = read(0, buf, sizeof(buf));
			if (got <= 0)
			{
				return 0;
			}
			input.append(buf, got);
			size_t nl;
			while ((nl = input.find('\n')) != std::string::npos)
			{
				run_request(input.substr(0, nl).c_str());
				input.erase(0, nl + 1);
			}
		}
		for (int i = 0; i < count; i++)
		{
			if (FD_ISSET(IceGetListenConnectionNumber(listen[i]), &in))
			{
				IceAcceptStatus status;
				IceConn conn = IceAcceptConnection(listen[i], &status);
				if (conn != nullptr)
				{
					while (IceConnectionStatus(conn) == IceConnectPending)
					{
						if (IceProcessMessages(conn, nullptr, nullptr) == IceProcessMessagesIOError)
						{
							break;
						}
					}
				}
			}
		}
		std::vector<IceConn> ready;
		for (IceConn c : connections)
		{
			if (FD_ISSET(IceConnectionNumber(c), &in))
			{
				ready.push_back(c);
			}
		}
		for (IceConn c : ready)
		{
			if (IceProcessMessages(c, nullptr, nullptr) == IceProcessMessagesIOError)
			{
				for (Client *cl : clients)
				{
					if (cl->ice == c && !cl->is_closed)
					{
						say("closed " + std::to_string(cl->n));
						SmsCleanUp(cl->sms);
						cl->is_closed = true;
					}
				}
				IceSetShutdownNegotiation(c, False);
				IceCloseConnection(c);
			}
		}
	}
}
