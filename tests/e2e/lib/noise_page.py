"""A page of seeded noise taller than the screen, in a plain GTK window with
no scroll bars: each wheel step down shows the page STEP rows further down.
The test computes the same page to know what a stitched capture must hold.

    python3 noise_page.py SEED WIDTH PAGE_ROWS VIEW_ROWS STEP X Y

Prints "ready" once the window is on screen and "scrolled N" after each step.
"""

import random
import sys


def page_rgb(seed, width, rows):
    """The page as RGB bytes, row after row."""
    return random.Random(seed).randbytes(width * rows * 3)


def main():
    import gi

    gi.require_version("Gtk", "3.0")
    gi.require_version("GdkPixbuf", "2.0")
    from gi.repository import GdkPixbuf, GLib, Gtk, Gdk

    seed, width, rows, view, step, x, y = (int(a) for a in sys.argv[1:8])
    page = GdkPixbuf.Pixbuf.new_from_bytes(GLib.Bytes.new(page_rgb(seed, width, rows)),
                                           GdkPixbuf.Colorspace.RGB, False, 8, width, rows, width * 3)
    window = Gtk.Window(title="noise page")
    window.set_decorated(False)
    window.set_resizable(False)
    window.move(x, y)
    image = Gtk.Image()
    window.add(image)
    top = [0]

    def show():
        image.set_from_pixbuf(page.new_subpixbuf(0, top[0], width, view))

    def on_scroll(_w, event):
        down = event.direction == Gdk.ScrollDirection.DOWN or (
            event.direction == Gdk.ScrollDirection.SMOOTH and event.get_scroll_deltas()[2] > 0)
        if down and top[0] + step + view <= rows:
            top[0] += step
            show()
            print("scrolled", top[0], flush=True)
        return True

    window.add_events(Gdk.EventMask.SCROLL_MASK)
    window.connect("scroll-event", on_scroll)
    window.connect("destroy", Gtk.main_quit)
    window.connect("map-event", lambda *_: print("ready", flush=True))
    show()
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
