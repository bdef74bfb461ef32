#!/usr/bin/python3
# A Tk program for the toolkit tests: a main window with a text field, and on commands read from standard input a dialog, maximize, fullscreen and quit.
import sys
import tkinter

root = tkinter.Tk(className="TkClient")
root.title("tk-main")
root.geometry("300x200")
tkinter.Entry(root).pack()
dialog = None


def command(*_):
    global dialog
    line = sys.stdin.readline()
    if not line:
        root.destroy()
        return
    word = line.strip()
    if word == "dialog":
        dialog = tkinter.Toplevel(root)
        dialog.title("tk-dialog")
        dialog.transient(root)
        tkinter.Entry(dialog).pack()
    elif word == "maximize":
        root.attributes("-zoomed", True)
    elif word == "unmaximize":
        root.attributes("-zoomed", False)
    elif word == "fullscreen":
        root.attributes("-fullscreen", True)
    elif word == "unfullscreen":
        root.attributes("-fullscreen", False)
    elif word == "quit":
        root.destroy()


root.tk.createfilehandler(sys.stdin, tkinter.READABLE, command)
root.mainloop()
