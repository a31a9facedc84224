#!/usr/bin/env python3
"""End to end through WebKitWebDriver: the app starts, its page loads from the
embedded assets, invoke answers, an event reaches the page, a second window is
created by label and destroyed, and local storage survives a restart.

usage: shell_e2e_test.py <application binary>   (run under tests/e2e/lib/headless-run)
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e", "lib"))
from app import App, wait_for, window_geometry  # noqa: E402
from webdriver import WebDriverError  # noqa: E402

binary = sys.argv[1]
shots = os.environ.get("QUORVANE_E2E_SHOTS")

with App(binary) as app:
    app.switch_to_label("main")
    app.wait_loaded()
    url = app.session.url()
    assert url.startswith("app://localhost/"), url
    assert app.js("return document.documentElement.outerHTML.length > 0 && document.contentType;") == "text/html"
    assert "Windows" in app.js("return navigator.userAgent;")

    status, value = app.invoke("echo", {"n": 1, "s": "h\u00e9llo"})
    assert status == "ok" and value == {"args": {"n": 1, "s": "h\u00e9llo"}, "label": "main"}, (status, value)
    status, value = app.invoke("nope")
    assert (status, value) == ("error", "Command nope not found"), (status, value)

    app.record("echo-event")
    assert app.invoke("emit_back", {"x": [1, 2]})[0] == "ok"
    events = wait_for(lambda: app.recorded("echo-event"), what="echo-event")
    assert events[0]["payload"] == {"x": [1, 2]} and events[0]["source"] is None, events

    main_xid = app.invoke("native_handle")[1]
    assert window_geometry(os.environ, main_xid).get("map_state") == "IsViewable"
    if shots:
        app.session.screenshot(os.path.join(shots, "main.png"))

    assert app.invoke("open_window", {"label": "second"}) == ["ok", None]
    assert app.invoke("open_window", {"label": "second"})[0] == "error"
    app.switch_to_label("second")
    app.wait_loaded()
    assert app.invoke("echo")[1]["label"] == "second"
    app.switch_to_label("main")
    assert app.invoke("destroy_window", {"label": "second"}) == ["ok", None]
    wait_for(lambda: "second" not in app.labels(), what="second window gone")
    app.switch_to_label("main")

    app.js("localStorage.setItem('quorvane-e2e', 'kept');")
    # A clean exit lets the web view write its storage out.
    try:
        app.invoke("exit", {"code": 0})
    except WebDriverError:
        pass  # the application is gone before its answer

with App(binary) as app:
    app.switch_to_label("main")
    app.wait_loaded()
    assert app.js("return localStorage.getItem('quorvane-e2e');") == "kept"

print("shell end-to-end: ok")
