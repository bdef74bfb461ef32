#!/usr/bin/python3
# A GTK 3 program for the toolkit tests: a main window with a text field, and on commands read from standard input a dialog, maximize, fullscreen and quit.
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

win = Gtk.Window(title="gtk-main")
win.set_default_size(300, 200)
entry = Gtk.Entry()
win.add(entry)
win.connect("delete-event", lambda *a: Gtk.main_quit() or False)
win.show_all()
dialog = None


def command(source, cond):
    global dialog
    line = sys.stdin.readline()
    if not line:
        Gtk.main_quit()
        return False
    word = line.strip()
    if word == "dialog":
        dialog = Gtk.Dialog(title="gtk-dialog", transient_for=win)
        dialog.add_button("OK", Gtk.ResponseType.OK)
        dialog.get_content_area().add(Gtk.Entry())
        dialog.show_all()
    elif word == "maximize":
        win.maximize()
    elif word == "unmaximize":
        win.unmaximize()
    elif word == "fullscreen":
        win.fullscreen()
    elif word == "unfullscreen":
        win.unfullscreen()
    elif word == "quit":
        Gtk.main_quit()
        return False
    return True


GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, command)
Gtk.main()
