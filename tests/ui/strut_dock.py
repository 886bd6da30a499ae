#!/usr/bin/python3
"""A dock such as a panel: a window that reserves a strip along the left and the top edge of the
screen through _NET_WM_STRUT_PARTIAL, until it is stopped.
    strut_dock.py <left width> <top height>"""
import sys

from Xlib import X, Xatom, display

left, top = int(sys.argv[1]), int(sys.argv[2])
connection = display.Display()
screen = connection.screen()
width, height = screen.width_in_pixels, screen.height_in_pixels
dock = screen.root.create_window(0, 0, left, height, 0, screen.root_depth, X.InputOutput,
                                 X.CopyFromParent, background_pixel=screen.black_pixel)
atom = connection.intern_atom
dock.change_property(atom("_NET_WM_WINDOW_TYPE"), Xatom.ATOM, 32,
                     [atom("_NET_WM_WINDOW_TYPE_DOCK")])
# left, right, top, bottom, then where along its edge each strip runs (first and last pixel).
dock.change_property(atom("_NET_WM_STRUT_PARTIAL"), Xatom.CARDINAL, 32,
                     [left, 0, top, 0, 0, height - 1, 0, 0, 0, width - 1, 0, 0])
dock.map()
connection.flush()
while True:
    connection.next_event()
