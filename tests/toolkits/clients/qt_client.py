#!/usr/bin/python3
# A Qt 5 program for the toolkit tests: a main window with a text field, and on commands read from standard input a dialog, maximize, fullscreen and quit.
import sys

from PyQt5 import QtCore, QtWidgets

app = QtWidgets.QApplication(sys.argv)
win = QtWidgets.QMainWindow()
win.setWindowTitle("qt-main")
win.setCentralWidget(QtWidgets.QLineEdit())
win.resize(300, 200)
win.show()
dialog = None


def command():
    global dialog
    line = sys.stdin.readline()
    if not line:
        app.quit()
        return
    word = line.strip()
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
