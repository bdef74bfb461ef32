# Test client: a GTK 3 drop target that prints the URIs it receives, then quits.
import sys
import gi
gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gtk, Gdk, GLib

x, y = int(sys.argv[1]), int(sys.argv[2])
win = Gtk.Window(type=Gtk.WindowType.POPUP)
win.move(x, y)
win.set_default_size(200, 200)
area = Gtk.EventBox()
area.set_size_request(200, 200)
win.add(area)
area.drag_dest_set(Gtk.DestDefaults.ALL, [], Gdk.DragAction.COPY | Gdk.DragAction.MOVE)
area.drag_dest_add_uri_targets()

def received(widget, context, px, py, data, info, time):
    print("uris " + " ".join(data.get_uris()), flush=True)
    GLib.timeout_add(100, Gtk.main_quit)

def mapped(*args):
    gdkwin = win.get_window()
    print("ready 0x%x" % gdkwin.get_xid(), flush=True)

area.connect("drag-data-received", received)
for sig in ("drag-motion", "drag-drop", "drag-leave"):
    area.connect(sig, lambda *a, s=sig: print("sig " + s, flush=True) or False)
win.connect("map-event", mapped)
win.show_all()
GLib.timeout_add(20000, Gtk.main_quit)
Gtk.main()
