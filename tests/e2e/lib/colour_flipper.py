"""A plain GTK window that shows one flat colour after another, changing
every PERIOD milliseconds and starting over after the last, so a recording
of it shows which colours it saw and in what order.

    python3 colour_flipper.py X Y WIDTH HEIGHT PERIOD_MS RRGGBB [RRGGBB...]

Prints "ready" once the window is on screen.
"""

import sys


def main():
    import gi

    gi.require_version("Gtk", "3.0")
    gi.require_version("Gdk", "3.0")
    from gi.repository import Gdk, GLib, Gtk

    x, y, width, height, period = (int(a) for a in sys.argv[1:6])
    colours = [Gdk.RGBA(*(int(c[i:i + 2], 16) / 255 for i in (0, 2, 4)), 1.0) for c in sys.argv[6:]]
    window = Gtk.Window(title="colour flipper")
    window.set_decorated(False)
    window.set_resizable(False)
    window.set_default_size(width, height)
    window.move(x, y)
    area = Gtk.EventBox()
    area.set_size_request(width, height)
    window.add(area)
    index = [0]

    def paint():
        area.override_background_color(Gtk.StateFlags.NORMAL, colours[index[0]])

    def flip():
        index[0] = (index[0] + 1) % len(colours)
        paint()
        return True

    paint()
    window.connect("destroy", Gtk.main_quit)
    window.connect("map-event", lambda *_: print("ready", flush=True))
    GLib.timeout_add(period, flip)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
