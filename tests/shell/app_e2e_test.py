#!/usr/bin/env python3
"""The application itself through WebKitWebDriver: it starts with its hidden
main window, shown once its page reports ready, the page comes from the embedded assets, a command answers, a
page event reaches the pages, the window commands show and hide the main
window, and local storage survives a restart. (Windows created by label are
covered by shell_e2e_test.py on the small shell host.)

usage: app_e2e_test.py <build/quorvane>   (run under tests/e2e/lib/headless-run)
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e", "lib"))
from app import App, wait_for  # noqa: E402

binary = sys.argv[1]

with App(binary) as app:
    app.switch_to_label("main")
    app.wait_loaded()
    assert app.session.url().startswith("app://localhost/index.html"), app.session.url()
    assert app.js("return document.contentType;") == "text/html"

    assert app.invoke("is_wayland_session") == ["ok", False]
    assert app.invoke("nope") == ["error", "Command nope not found"]

    app.record("e2e-ping")
    app.js("window.__QUORVANE__.emit('e2e-ping', {n: 1});")
    events = wait_for(lambda: app.recorded("e2e-ping"), what="e2e-ping")
    assert events[0]["payload"] == {"n": 1} and events[0]["source"] == "main", events

    # The main window starts hidden until the page reports ready, which shows
    # it; the window commands hide and show it.
    wait_for(lambda: app.invoke("plugin:window|is_visible") == ["ok", True], what="main shown when ready")
    assert app.invoke("hide_window") == ["ok", None]
    assert app.invoke("plugin:window|is_visible") == ["ok", False]
    assert app.invoke("show_window") == ["ok", None]
    assert app.invoke("plugin:window|is_visible") == ["ok", True]
    app.js("localStorage.setItem('quorvane-e2e', 'kept');")

with App(binary) as app:
    app.switch_to_label("main")
    app.wait_loaded()
    assert app.js("return localStorage.getItem('quorvane-e2e');") == "kept"

print("application end-to-end: ok")
