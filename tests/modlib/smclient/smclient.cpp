// Test client of the session-manager proxy: a libSM client that registers with an old id and reports the manager's answers on standard output.
//
// Lines printed, in order: "id <client id>", "props <count>",
// "window 0x<id>" (a window whose SM_CLIENT_ID is the client id); then it waits for the
// end of standard input and closes the connection. "error <text>" on failure.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/SM/SMlib.h>

namespace {

int props = -1;

void say(const char *fmt, const char *text)
{
	printf(fmt, text);
	printf("\n");
	fflush(stdout);
}

void on_save_yourself(SmcConn, SmPointer, int, Bool, int, Bool)
{
}

void on_die(SmcConn, SmPointer)
{
}

void on_save_complete(SmcConn, SmPointer)
{
}

void on_shutdown_cancelled(SmcConn, SmPointer)
{
}

void on_props(SmcConn, SmPointer, int count, SmProp **list)
{
	props = count;
	for (int i = 0; i < count; i++)
	{
		SmFreeProperty(list[i]);
	}
	free(list);
}

// Processes the manager's messages until done holds; false after 5 seconds.
bool serve_until(SmcConn conn, bool (*done)())
{
	IceConn ice = SmcGetIceConnection(conn);
	int fd = IceConnectionNumber(ice);
	for (int rounds = 0; !done(); rounds++)
	{
		fd_set in;
		FD_ZERO(&in);
		FD_SET(fd, &in);
		struct timeval tv = {5, 0};
		if (select(fd + 1, &in, nullptr, nullptr, &tv) <= 0)
		{
			return false;
		}
		if (IceProcessMessages(ice, nullptr, nullptr) != IceProcessMessagesSuccess)
		{
			return false;
		}
	}
	return true;
}

} // namespace

int main()
{
	SmcCallbacks cb;
	memset(&cb, 0, sizeof(cb));
	cb.save_yourself.callback = on_save_yourself;
	cb.die.callback = on_die;
	cb.save_complete.callback = on_save_complete;
	cb.shutdown_cancelled.callback = on_shutdown_cancelled;
	char error[256] = "";
	char *id = nullptr;
	char old_id[] = "old-id";
	SmcConn conn = SmcOpenConnection(nullptr, nullptr, SmProtoMajor, SmProtoMinor,
		SmcSaveYourselfProcMask | SmcDieProcMask | SmcSaveCompleteProcMask | SmcShutdownCancelledProcMask, &cb,
		old_id, &id, sizeof(error), error);
	if (conn == nullptr)
	{
		say("error open: %s", error);
		return 1;
	}
	say("id %s", id);
	if (!SmcGetProperties(conn, on_props, nullptr) || !serve_until(conn, [] { return props >= 0; }))
	{
		say("error %s", "no properties");
		return 1;
	}
	char count[16];
	snprintf(count, sizeof(count), "%d", props);
	say("props %s", count);

	Display *dpy = XOpenDisplay(nullptr);
	if (dpy == nullptr)
	{
		say("error %s", "no display");
		return 1;
	}
	Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
	XChangeProperty(dpy, w, XInternAtom(dpy, "SM_CLIENT_ID", False), XA_STRING, 8, PropModeReplace,
		(unsigned char *)id, (int)strlen(id));
	XSync(dpy, False);
	char wid[32];
	snprintf(wid, sizeof(wid), "0x%lx", w);
	say("window %s", wid);
	char buf[64];
	while (read(0, buf, sizeof(buf)) > 0)
	{
	}
	XCloseDisplay(dpy);
	SmcCloseConnection(conn, 0, nullptr);
	free(id);
	return 0;
}
