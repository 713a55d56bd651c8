#!/usr/bin/python3
"""Reads and works the running Kivo window through the accessibility bus, as a screen reader does.

    window-accessibility.py text NAME        prints the text of the text box NAME, lines ended by LF
    window-accessibility.py value NAME       prints the value of the slider NAME
    window-accessibility.py set-value NAME N sets it
    window-accessibility.py press NAME       presses the button NAME
    window-accessibility.py describe NAME    prints the description of the slider NAME
    window-accessibility.py role NAME        prints the role of the window or status bar NAME

NAME is the control's accessible name (the window's is its title). Waits up to 20 seconds for the control to appear on the
bus; exits 1 with a message when it does not.
"""

import sys
import time

import pyatspi

APPLICATION = "kivo"
WAIT_SECONDS = 20


def find_application():
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.name == APPLICATION:
            return application
    return None


# The window registers on the bus, and builds its controls, a while after it starts.
def find_control(role, name):
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        application = find_application()
        if application is not None:
            control = pyatspi.findDescendant(
                application, lambda node: node.getRole() == role and node.name == name)
            if control is not None:
                return control
        time.sleep(0.1)
    sys.exit(f"window-accessibility: no {role.value_nick} named '{name}' in a window of "
             f"'{APPLICATION}' on the accessibility bus")


# The window and its status bar are found by name whatever their role, so that a wrong role shows.
def find_named(name):
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        application = find_application()
        if application is not None:
            node = pyatspi.findDescendant(application, lambda node: node.name == name)
            if node is not None:
                return node
        time.sleep(0.1)
    sys.exit(f"window-accessibility: nothing named '{name}' in a window of '{APPLICATION}' on "
             f"the accessibility bus")


# Qt gives a text box's line breaks as Unicode line and paragraph separators.
LINE_BREAKS = str.maketrans({"\u2028": "\n", "\u2029": "\n"})


def text_of(name):
    text = find_control(pyatspi.ROLE_TEXT, name).queryText()
    return text.getText(0, text.characterCount).translate(LINE_BREAKS)


def main(command, name, *values):
    if command == "text":
        sys.stdout.write(text_of(name))
    elif command == "value":
        print(int(find_control(pyatspi.ROLE_SLIDER, name).queryValue().currentValue))
    elif command == "set-value":
        find_control(pyatspi.ROLE_SLIDER, name).queryValue().currentValue = float(values[0])
    elif command == "press":
        find_control(pyatspi.ROLE_PUSH_BUTTON, name).queryAction().doAction(0)
    elif command == "describe":
        print(find_control(pyatspi.ROLE_SLIDER, name).description)
    elif command == "role":
        print(find_named(name).getRoleName())
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
