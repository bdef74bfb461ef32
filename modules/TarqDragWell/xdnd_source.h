// XDND drag source: the protocol atoms and cursors, the drag state machine and the drag loop run on a source window.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

// The protocol atoms, in this order.
struct XdndAtoms
{
	Atom xdndAware, xdndEnter, xdndLeave, xdndStatus, xdndSelection, xdndPosition, xdndDrop, xdndFinished;
	Atom xdndActionCopy, xdndActionMove, xdndActionLink, xdndActionAsk, xdndActionPrivate;
	Atom xdndTypeList, xdndActionList, xdndActionDescription;
};

// One action cursor from built-in bitmaps (least significant bit first, rows padded to whole bytes).
struct XdndCursor
{
	int w, h, x, y;
	const unsigned char *imageData, *maskData;
	const char *actionStr;
	Atom action;
	Cursor cursor;
};

// State bits of a drag.
enum
{
	XDND_OVER_TARGET = 0x1,     // XdndEnter sent to the target under the pointer
	XDND_STATUS_WAIT = 0x2,     // an XdndPosition is waiting for its XdndStatus
	XDND_POSITION_PENDING = 0x4, // the pointer moved meanwhile
	XDND_WANT_ALL_POSITIONS = 0x8, // the target wants positions inside its rectangle too
	XDND_GOT_STATUS = 0x10,
	XDND_ACCEPTED = 0x20,
	XDND_DROP_PENDING = 0x40    // released while waiting for a status
};

// The version this source speaks; XdndEnter announces the smaller of it and the target's.
enum
{
	XDND_SOURCE_VERSION = 5
};

// One client message to send: the message type and its five words.
struct XdndOut
{
	Window target;
	Atom type;
	long l[5];
};

struct DragSource
{
	Display *display = nullptr;
	Window rootWindow = None;
	Window dropTargWin = None;
	Window dragSrcWin = None;
	int version = XDND_SOURCE_VERSION;
	int targetVersion = 0; // the version announced to the current target
	XdndAtoms atomSel = {};
	float dragHalo = 0;
	XdndCursor *cursors = nullptr;
	unsigned state = 0;
	short cachexRoot = 0, cacheyRoot = 0;
	short rx = 0, ry = 0, w = 0, h = 0;
	Atom dropTargProperty = None;
	// the drag in progress
	Atom action = None;
	std::vector<Atom> types;
	Time lastTime = 0;
	bool done = false;     // the drag is over
	bool dropSent = false; // XdndDrop went out
	std::vector<XdndOut> outbox; // messages the last step wants sent
};

// 1 when (x, y) lies strictly inside the target's no-position rectangle.
int cursorInRect(const DragSource *ds, int x, int y);

// The steps of a drag, free of the display: each appends the messages to send to ds->outbox.
// The pointer moved; child is the root's child under it, client the client window found in it (None: none) and
// client_version its XdndAware version (-1: not aware). same_child tells whether child is the last one seen.
void xdnd_motion(DragSource *ds, bool same_child, Window client, int client_version, int x, int y, Time t);
// The button was released at (x, y).
void xdnd_release(DragSource *ds, int x, int y, Time t);
// An XdndStatus from l[0].
void xdndSrcReceiveStatus(DragSource *ds, const long l[5]);
// An XdndFinished from l[0].
void xdnd_finished(DragSource *ds, const long l[5]);
// No answer came in time after the release: leave unless the drop went out, and end.
void xdnd_give_up(DragSource *ds);

// Set-up on a display: cursors, atoms and the error handler that turns a vanished target's BadWindow into the end
// of the drag.
void xdndInit(Display *dpy, Window root);
void dragSrcInit(DragSource *ds, Display *dpy, Window root, Window srcwin);
// 1 when the window carries a usable XdndAware property; *version = the smaller of ours and its first item.
int xdndSrcQueryDndAware(DragSource *ds, Window window, int *version, Atom *typelist);
// Runs one drag right after a button press on srcwin, offering data under the type list (None-terminated).
void xdndSrcDoDrag(DragSource *ds, Window srcwin, Atom action, const Atom *typelist, const std::string &data);

extern XdndAtoms xdndAtoms;
extern XdndCursor xdndCursors[];
