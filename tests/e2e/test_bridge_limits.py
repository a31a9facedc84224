"""Page messages past the bridge's limits, sent straight to the message
handlers as a hostile page would: a 200000-deep emit payload is dropped with
a support-trace line, deep invoke arguments get a clear refusal, typed arrays
cross as arrays of numbers, and the application keeps answering afterwards."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "lib"))

from app import App, support_trace_lines, wait_for  # noqa: E402

DEPTH_REFUSAL = "Message nested deeper than 128 levels"


def post(app, channel, message_js):
    """Posts a message built by message_js to a handler: the raw reply or the rejection."""
    return app.session.execute_async(
        "const done = arguments[0];"
        "const flood = '['.repeat(200000) + ']'.repeat(200000);"
        "let message;"
        "try { message = " + message_js + "; } catch (e) { done(['build-failed', String(e)]); return; }"
        "window.webkit.messageHandlers." + channel + ".postMessage(message)"
        "  .then((r) => done(['ok', r]), (e) => done(['error', String(e)]));")


with App() as app:
    app.switch_to_label("main")
    app.wait_loaded()
    assert app.invoke("get_desktop_dir")[0] == "ok"

    # The message that used to end the process.
    assert post(app, "emit", "{event: 'bridge-flood', payload: flood}") == ["ok", None]
    line = wait_for(lambda: [l for l in support_trace_lines() if l[3] == "bridge-event-dropped"], what="trace line")[0]
    assert line[4] == "window main, event bridge-flood: " + DEPTH_REFUSAL, line

    status, reply = post(app, "invoke", "{cmd: 'get_desktop_dir', args: flood}")
    assert status == "ok" and "x" in reply, (status, reply)
    assert app.js("return JSON.parse(arguments[0]);", reply["x"]) == DEPTH_REFUSAL, reply

    # Through the page's own client the refusal is an ordinary rejection.
    status, value = app.session.execute_async(
        "const done = arguments[0]; let a = 0; for (let i = 0; i < 129; ++i) a = [a];"
        "window.__QUORVANE__.invoke('get_desktop_dir', {a}).then((v) => done(['ok', v]), (e) => done(['error', e]));")
    assert (status, value) == ("error", DEPTH_REFUSAL), (status, value)

    # A raw payload is decoded as text too; a structure is refused unread.
    status, reply = post(app, "invoke", "{cmd: 'get_desktop_dir', raw: flood}")
    assert status == "ok" and app.js("return JSON.parse(arguments[0]);", reply["x"]) == DEPTH_REFUSAL, reply
    status, reply = post(app, "invoke", "{cmd: 'get_desktop_dir', raw: [1, [2]]}")
    assert status == "ok" and "x" in reply, reply

    # Typed arrays cross as the arrays of numbers they hold; a text that looks
    # like the bridge's own stand-in for one stays a text.
    payload = app.session.execute_async(
        "const done = arguments[0]; const q = window.__QUORVANE__;"
        "const big = new Uint8Array(300000); for (let i = 0; i < big.length; i++) big[i] = (i * 7919) & 255;"
        "q.listen('bridge-typed', (e) => done(Object.assign(e.payload, {big: JSON.stringify(e.payload.big) === "
        "  JSON.stringify(Array.from(big))}))).then(() => q.emit('bridge-typed', {"
        "  bytes: new Uint8Array([0, 9, 10, 99, 100, 255]), clamped: new Uint8ClampedArray([7]),"
        "  words: [new Int16Array([-2, 300]), {deep: new Uint32Array([4294967295])}], floats: new Float32Array([1.5, NaN]),"
        "  none: new Uint8Array(0), text: '\\u0000bytes:0', big}));")
    assert payload == {"bytes": [0, 9, 10, 99, 100, 255], "clamped": [7], "words": [[-2, 300], {"deep": [4294967295]}],
                       "floats": [1.5, None], "none": [], "text": "\x00bytes:0", "big": True}, payload

    status, value = app.invoke("get_desktop_dir")
    assert status == "ok" and value, (status, value)
    assert app.invoke("write_support_trace", {"event": "still-here"})[0] == "ok"

print("bridge limits: ok")
