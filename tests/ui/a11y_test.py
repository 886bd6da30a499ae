"""Asks the running program through the accessibility bus what a screen reader is told.

Run by a11y_test.sh inside a private X server and D-Bus session:
    a11y_test.py <path to drenvik>
Says as an assistive tool does that it wants the applications' accessibility, starts the
program, and checks the roles, states, texts, text attributes and edits a screen reader sees.
"""

import os
import re
import subprocess
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

# The bindings flag calls that newer libraries rename; the names used here are the ones every
# supported library has.
warnings.filterwarnings("ignore", category=DeprecationWarning)
program = sys.argv[1]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, file=sys.stderr)
    return condition


def pump():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(condition, seconds=10):
    """Polls until condition() is true or the time is up; returns its last value."""
    end = time.monotonic() + seconds
    while True:
        pump()
        try:
            value = condition()
        except GLib.Error:
            value = None
        if value or time.monotonic() > end:
            return value
        time.sleep(0.05)


def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def states(node):
    return node.get_state_set()


def text_of(node):
    return Atspi.Text.get_text(node, 0, -1)


def attribute_runs(node):
    """The runs a screen reader joins to read the text, one per offset."""
    count = Atspi.Text.get_character_count(node)
    runs = []
    for offset in range(count):
        run = Atspi.Text.get_attribute_run(node, offset, False)
        runs.append((run.start_offset, run.end_offset))
    return runs


def check_runs(name, node):
    count = Atspi.Text.get_character_count(node)
    runs = attribute_runs(node)
    check(
        all(run == (0, count) for run in runs),
        f"{name}: attribute runs {runs} do not cover its {count} characters",
    )


events = []


def on_event(event):
    events.append((event.type, event.source.get_name(), event.detail1, event.any_data))


listener = Atspi.EventListener.new(on_event)
for kind in ("object:text-changed", "object:state-changed:focused"):
    listener.register(kind)


def events_from(name, kind):
    """What each event of that kind from that object carries: its number and its data."""
    pump()
    return [(detail, data) for (type_, source, detail, data) in events
            if source == name and type_.startswith(kind)]


# What an assistive tool does on starting: it tells the session's accessibility bus that it
# wants the applications on it, and the toolkit connects when it sees that.
session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
session.call_sync(
    "org.a11y.Bus",
    "/org/a11y/bus",
    "org.freedesktop.DBus.Properties",
    "Set",
    GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
    None,
    Gio.DBusCallFlags.NONE,
    5000,
    None,
)

env = dict(os.environ, QT_QPA_PLATFORM="xcb")
log = open(os.devnull, "w")
process = subprocess.Popen([program], env=env, stdout=log, stderr=log)


def application():
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        if app is not None and app.get_process_id() == process.pid:
            return app
    return None


def by_name(parent, role, name):
    """The child of that name, and of that role unless role is None."""
    for child in children(parent):
        if child.get_name() == name and role in (None, child.get_role()):
            return child
    return None


def press(parent, name):
    button = by_name(parent, Atspi.Role.PUSH_BUTTON, name)
    count = Atspi.Action.get_n_actions(button)
    actions = [Atspi.Action.get_action_name(button, i) for i in range(count)]
    return Atspi.Action.do_action(button, actions.index("Press"))


def reading_order(label):
    """About's reading order: the left column top down, the credits beside it, the rows below."""
    extents = Atspi.Component.get_extents(label, Atspi.CoordType.WINDOW)
    return (extents.y > 80, extents.x, extents.y)


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def clipboard():
    done = subprocess.run(
        ["xclip", "-o", "-selection", "clipboard"], capture_output=True, text=True, check=False
    )
    return done.stdout


try:
    # Generous: on a machine just set up, the first programs to start may wait for the font cache.
    app = wait_for(application, 30)
    if not app:
        sys.exit("FAIL: the program did not appear on the accessibility bus")
    frame = wait_for(lambda: by_name(app, None, "Drenvik"))
    if not frame:
        sys.exit("FAIL: no window named Drenvik")
    check(frame.get_role() == Atspi.Role.FRAME, f"the main window is a {frame.get_role_name()}")
    # The frame reaches the bus before the window manager has activated it.
    check(
        wait_for(lambda: states(frame).contains(Atspi.StateType.ACTIVE)),
        "the main window is not active",
    )

    message = by_name(frame, Atspi.Role.TEXT, "Message")
    key = by_name(frame, Atspi.Role.TEXT, "Key")
    result = by_name(frame, Atspi.Role.TEXT, "Result")
    if not (message and key and result):
        sys.exit(f"FAIL: fields missing among {[c.get_name() for c in children(frame)]}")

    # Message and Key are written to as a person and an assistive tool write.
    for name, field in (("Message", message), ("Key", key)):
        check(states(field).contains(Atspi.StateType.EDITABLE), f"{name} is not editable")
        check(not states(field).contains(Atspi.StateType.READ_ONLY), f"{name} is read-only")
        check("EditableText" in field.get_interfaces(), f"{name} offers no editable text")
    check(states(message).contains(Atspi.StateType.FOCUSED), "focus does not start in Message")

    xdotool("type", "--delay", "20", "hello world")
    check(wait_for(lambda: text_of(message) == "hello world"), f"Message holds {text_of(message)!r}")
    typed = "".join(data for _, data in events_from("Message", "object:text-changed:insert"))
    check(typed == "hello world", f"Message announced the insertions {typed!r}")
    check_runs("Message", message)

    xdotool("key", "Tab")
    focus_events = lambda: events_from("Key", "object:state-changed:focused")
    check(wait_for(lambda: any(gained for gained, _ in focus_events())), "no focus event for Key")
    check(Atspi.EditableText.set_text_contents(key, "zebra"), "Key refused new contents")
    check(Atspi.EditableText.insert_text(key, 5, "squid", 5), "Key refused an insertion")
    check(wait_for(lambda: text_of(key) == "zebrasquid"), f"Key holds {text_of(key)!r}")
    check(events_from("Key", "object:text-changed:insert"), "Key announced no text change")
    check_runs("Key", key)

    # Encrypt pressed as an assistive tool presses it.
    press(frame, "Encrypt")
    check(wait_for(lambda: text_of(result) == "HJNDP PFMUH"), f"Result holds {text_of(result)!r}")
    for name, field in (("Message", message), ("Key", key), ("Result", result)):
        check_runs(name, field)

    # Result: read-only for assistive tools as for the keyboard, yet selectable and copyable.
    result_states = states(result)
    check(not result_states.contains(Atspi.StateType.EDITABLE), "Result claims to be editable")
    check(result_states.contains(Atspi.StateType.READ_ONLY), "Result is not read-only")
    check(result_states.contains(Atspi.StateType.FOCUSABLE), "Result is not focusable")
    check("EditableText" not in result.get_interfaces(), "Result offers editable text")
    writes = {
        "setting its contents": lambda: Atspi.EditableText.set_text_contents(result, "ABCDE"),
        "an insertion": lambda: Atspi.EditableText.insert_text(result, 0, "Q", 1),
        "a deletion": lambda: Atspi.EditableText.delete_text(result, 0, 5),
        "a cut": lambda: Atspi.EditableText.cut_text(result, 0, 5),
    }
    # The toolkit's bridge answers every edit with success, offered or not, so what counts is
    # that the field is unchanged afterwards.
    for what, write in writes.items():
        try:
            write()
        except GLib.Error:
            pass
        pump()
        check(text_of(result) == "HJNDP PFMUH", f"after {what}, Result holds {text_of(result)!r}")
    check(Atspi.Component.grab_focus(result), "Result took no focus")
    check(Atspi.Text.set_selection(result, 0, 0, 11), "Result refused a selection")
    selection = Atspi.Text.get_selection(result, 0)
    check((selection.start_offset, selection.end_offset) == (0, 11), "Result lost its selection")
    xdotool("key", "ctrl+c")
    check(wait_for(lambda: clipboard() == "HJNDP PFMUH"), f"copied {clipboard()!r} from Result")
    Atspi.EditableText.copy_text(result, 0, 5)
    check(wait_for(lambda: clipboard() == "HJNDP"), f"the bus copied {clipboard()!r} from Result")

    # About: a modal dialog whose description holds every one of its texts in reading order.
    press(frame, "About")
    about = wait_for(lambda: by_name(app, None, "About..."))
    if not about:
        sys.exit("FAIL: no window named About...")
    check(about.get_role() == Atspi.Role.DIALOG, f"About is a {about.get_role_name()}")
    check(states(about).contains(Atspi.StateType.MODAL), "About is not modal")
    labels = sorted(
        (c for c in children(about) if c.get_role() == Atspi.Role.LABEL), key=reading_order
    )
    texts = [label.get_name() for label in labels]
    check(len(texts) == 7, f"About shows the labels {texts}")
    check(texts[:2] == ["Drenvik 1.0", "Freeware"], f"About's reading begins with {texts[:2]}")
    check(
        all(re.fullmatch(r"[a-z.]+@example\.(org|net)", text) for text in texts[-2:]),
        f"About's reading ends with {texts[-2:]}",
    )
    description = about.get_description()
    check(
        description == " ".join(t if t.endswith(".") else t + "." for t in texts),
        f"About describes itself as {description!r}, not its texts in reading order {texts}",
    )
    ok = by_name(about, Atspi.Role.PUSH_BUTTON, "OK")
    check(ok and states(ok).contains(Atspi.StateType.FOCUSED), "OK has no focus")
    press(about, "OK")
    check(
        wait_for(lambda: not states(about).contains(Atspi.StateType.SHOWING)),
        "About did not close",
    )
    check(wait_for(lambda: states(frame).contains(Atspi.StateType.ACTIVE)),
          "the main window is not active again")
finally:
    process.terminate()
    process.wait(10)

if failures:
    sys.exit(f"{len(failures)} checks failed")
