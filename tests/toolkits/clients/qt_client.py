#!/usr/bin/python3
# A Qt 5 program for the toolkit tests: a main window with a text field, and on commands read from standard input a dialog, maximize, fullscreen and quit.
import os
import struct
import sys

from PyQt5 import QtCore, QtWidgets, sip

# Qt keeps a window's state as it last read it from the window manager, and asks to leave a state only when its
# record holds it: a command read before the last change of _NET_WM_STATE is handled would find the record out
# of date. The test sets the mark property (its atom is given in TARQ_TEST_MARK_ATOM) on a window after the
# state it waits for: this program says "marked" once Qt has handled every event before it.
MARK = int(os.environ.get("TARQ_TEST_MARK_ATOM", "0"))
PROPERTY_NOTIFY = 28


class Marks(QtCore.QAbstractNativeEventFilter):
    def nativeEventFilter(self, kind, message):
        if bytes(kind) == b"xcb_generic_event_t":
            event = sip.voidptr(message).asstring(32)
            if event[0] & 0x7F == PROPERTY_NOTIFY and struct.unpack_from("=I", event, 8)[0] == MARK:
                print("marked", flush=True)
        return False, 0


app = QtWidgets.QApplication(sys.argv)
win = QtWidgets.QMainWindow()
win.setWindowTitle("qt-main")
win.setCentralWidget(QtWidgets.QLineEdit())
win.resize(300, 200)
win.show()
marks = Marks()
app.installNativeEventFilter(marks)
dialog = None


def command():
    global dialog
    line = sys.stdin.readline()
    if not line:
        app.quit()
        return
    word = line.strip()
    # the window states that handled events gave are delivered before the command changes them
    app.processEvents()
    if word == "dialog":
        dialog = QtWidgets.QDialog(win)
        dialog.setWindowTitle("qt-dialog")
        QtWidgets.QVBoxLayout(dialog).addWidget(QtWidgets.QLineEdit())
        dialog.show()
    elif word == "maximize":
        win.showMaximized()
    elif word == "unmaximize":
        win.showNormal()
    elif word == "fullscreen":
        win.showFullScreen()
    elif word == "unfullscreen":
        win.showNormal()
    elif word == "quit":
        app.quit()


notifier = QtCore.QSocketNotifier(sys.stdin.fileno(), QtCore.QSocketNotifier.Read)
notifier.activated.connect(command)
sys.exit(app.exec_())
