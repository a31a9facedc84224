"""Translation in the real application under openbox, against a loopback
HTTPS host standing in for the translate endpoint (a CA made for this run)
and a plain-http chat-completions server:

- show_translation_popup beside a region: the mapped geometry, the window
  manager's states (above, skip-taskbar, every desktop) and the focus left where it
  was; a "translation-result" of a real translation from the main page shows
  in it (screenshot); a target picked there translates again and reaches the
  main page; Escape closes it.
- the settings dialog's Test Connection against the chat-completions
  server shows its line, with the key the keyring holds for the preset
  chosen there; the key went to that server and into no output or file of
  the application."""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(HERE, "lib"))

from app import App, screenshot_root, wait_for, window_geometry  # noqa: E402
from loopback_host import read_requests, start_server  # noqa: E402
from secret_service import Keyring, files_containing  # noqa: E402
from translation_popup import client_windows, popup_text, popup_window  # noqa: E402

SHOTS = os.environ.get("QV_SCREENSHOT_DIR") or os.path.join(ROOT, "build", "screenshots", "translation")
KEY = "sk-e2e-3c1f9a7d5b2e4c6a8f0d"
POPUP = "translation-popup"

# Sets a form control the way typing would, so React hears it.
SET_CONTROL = """
const [labelText, value] = arguments;
const label = [...document.querySelectorAll('label')].find((l) => l.textContent.trim() === labelText);
const el = label ? document.getElementById(label.htmlFor) : document.querySelector('[aria-label="' + labelText + '"]');
if (!el) return false;
const proto = el instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
Object.getOwnPropertyDescriptor(proto, 'value').set.call(el, value);
el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
return true;
"""


def run(*args):
    return subprocess.run(list(args), capture_output=True, text=True, timeout=30)


def active_window():
    out = run("xdotool", "getactivewindow").stdout.strip()
    return int(out) if out else None


def check_popup(app):
    app.switch_to_label("main")
    app.record("translation-popup-ready")
    app.record("sync-translation-target-language")
    before = active_window()
    status, value = app.invoke("show_translation_popup",
                               {"regionX": 100, "regionY": 200, "regionWidth": 300, "regionHeight": 50, "loading": True})
    assert status == "ok" and value is None, value
    wait_for(lambda: app.recorded("translation-popup-ready"), 20, what="translation-popup-ready")

    xid = wait_for(popup_window, 15, what="the popup's window")
    geometry = wait_for(lambda: (lambda g: g if g.get("map_state") == "IsViewable" else None)(
        window_geometry(os.environ, xid)), 10, what="the popup mapped")
    assert (geometry["x"], geometry["y"], geometry["width"], geometry["height"]) == (30, 262, 440, 450), geometry
    state = run("xprop", "-id", str(xid), "_NET_WM_STATE", "_NET_WM_DESKTOP").stdout
    for atom in ("_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR"):
        assert atom in state, state
    # openbox shows a sticky window on every desktop without the STICKY state.
    assert "_NET_WM_DESKTOP(CARDINAL) = 4294967295" in state, "on every desktop: " + state
    assert active_window() == before and active_window() != xid, (before, active_window(), xid)

    # A real translation through the loopback endpoint, shown by the popup.
    status, result, keys = app.session.execute_async(
        "const [args, done] = arguments; window.__QUORVANE__.invoke('translate_text', args)"
        ".then((v) => done(['ok', v, Object.keys(v)]), (e) => done(['error', e, []]));",
        {"text": "Hello world", "targetLang": "de", "provider": "free"})
    assert status == "ok", result
    assert keys == ["success", "translatedText", "sourceLang", "targetLang", "provider", "error", "errorType"], keys
    assert result["translatedText"] == "de:Hello world" and result["provider"] == "google", result
    app.js("window.__QUORVANE__.emit('translation-result', arguments[0]);",
           {"sourceText": "Hello world", "translatedText": result["translatedText"], "targetLang": "de",
            "detectedLang": result["sourceLang"], "provider": result["provider"]})
    app.switch_to_label(POPUP)
    wait_for(lambda: popup_text(app) == "de:Hello world", 15, what="the translation in the popup")
    os.makedirs(SHOTS, exist_ok=True)
    app.session.screenshot(os.path.join(SHOTS, "popup.png"))
    screenshot_root(os.environ, os.path.join(SHOTS, "desktop-with-popup.png"))

    # Another target: the popup translates by itself and tells the main page.
    assert app.js(SET_CONTROL, "Target language", "fr")
    wait_for(lambda: popup_text(app) == "fr:Hello world", 15, what="the popup's own translation")
    app.session.screenshot(os.path.join(SHOTS, "popup-fr.png"))
    app.switch_to_label("main")
    synced = wait_for(lambda: app.recorded("sync-translation-target-language"), 10, what="the target's sync")
    assert synced[0]["payload"] == {"targetLang": "fr"}, synced
    stored = app.js("return JSON.parse(localStorage.getItem('quorvane-settings')).state.translationTargetLanguage;")
    assert stored == "fr", stored

    app.switch_to_label(POPUP)
    # Pressed after the script returns: the window goes away with its page.
    app.js("setTimeout(() => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })), 100);")
    app.session.switch_to(app.labels()["main"])
    wait_for(lambda: POPUP not in app.labels(), 15, what="the popup closed")
    wait_for(lambda: xid not in client_windows(), 10, what="the popup's window gone")

    # The events of the popup's own placement are not the user's moves: the
    # next one opens beside its region again, not where the last was put.
    status, value = app.invoke("show_translation_popup",
                               {"regionX": 900, "regionY": 300, "regionWidth": 200, "regionHeight": 100})
    assert status == "ok", value
    again = wait_for(popup_window, 15, what="the second popup's window")
    geometry = wait_for(lambda: (lambda g: g if g.get("map_state") == "IsViewable" else None)(
        window_geometry(os.environ, again)), 10, what="the second popup mapped")
    assert (geometry["x"], geometry["y"]) == (780, 412), geometry
    assert app.invoke("close_translation_popup") == ["ok", None]
    wait_for(lambda: again not in client_windows(), 10, what="the second popup gone")
    print("popup: placed at 30,262 440x450, above, skip-taskbar, sticky, unfocused; result shown; Escape closes")


def check_connection_test(app, ai_base):
    app.switch_to_label("main")
    assert app.js("const b = document.querySelector('button[title=\"Open Settings\"]'); if (b) b.click(); return !!b;")
    wait_for(lambda: app.js("return !!document.querySelector('[role=dialog]');"), 15, what="the settings dialog")
    assert app.js(SET_CONTROL, "Translation Provider", "ai")
    wait_for(lambda: app.js(SET_CONTROL, "Provider Preset", "custom"), 10, what="the AI settings")
    wait_for(lambda: app.js("const l = [...document.querySelectorAll('label')].find((x) => x.textContent.trim() === "
                            "'Base URL'); return !!l && !document.getElementById(l.htmlFor).readOnly;"),
             10, what="an editable base URL")
    assert app.js(SET_CONTROL, "Base URL", ai_base)
    assert app.js(SET_CONTROL, "Model", "e2e-model")
    # The custom preset's own key, read from the keyring when it was chosen.
    wait_for(lambda: app.js("const [n] = arguments; const l = [...document.querySelectorAll('label')]"
                            ".find((x) => x.textContent.trim() === 'API Key');"
                            "return !!l && document.getElementById(l.htmlFor).value.length === n;", len(KEY)),
             10, what="the preset's key in its field")
    button = "[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Test Connection')"
    wait_for(lambda: app.js("const b = %s; return !!b && !b.disabled;" % button), 10, what="Test Connection enabled")
    app.js("%s.click();" % button)
    line = wait_for(lambda: app.js(
        "const e = document.querySelector('[data-testid=\"connection-message\"]'); return e && e.textContent;"),
        20, what="the connection test's line")
    app.js("document.querySelector('[data-testid=\"connection-message\"]').scrollIntoView();")
    app.session.screenshot(os.path.join(SHOTS, "connection-test.png"))
    assert line == '✓ Connected! "Hello" → "Hola"', line
    stored = app.js("return localStorage.getItem('quorvane-settings') || '';")
    assert KEY not in stored and '"preset":"custom"' in stored, stored
    print("connection test: " + line)


def main():
    server, info = start_server()
    log = tempfile.NamedTemporaryFile(prefix="qv-translation-e2e-", suffix=".log", delete=False)
    env = dict(os.environ)
    env["QUORVANE_TRANSLATE_HOST"] = "127.0.0.1:%d" % info["port"]
    env["QUORVANE_TRANSLATE_CA_FILE"] = info["ca"]
    env["no_proxy"] = env["NO_PROXY"] = "127.0.0.1,localhost"
    ai_base = "http://127.0.0.1:%d/seq/e2e/chat" % info["plain_port"]
    try:
        with Keyring() as keyring:
            keyring.store("ai-api-key:custom", "Quorvane AI translation API key", KEY)
            with App(env=env, log_path=log.name) as app:
                app.switch_to_label("main")
                app.wait_loaded()
                check_popup(app)
                check_connection_test(app, ai_base)
    finally:
        requests = read_requests(server)

    web = [r for r in requests if r["path"].startswith("/translate_a/single?")]
    assert len(web) == 2, requests
    assert web[0]["path"] == "/translate_a/single?client=gtx&sl=auto&tl=de&dt=t&dj=1&q=Hello+world", web[0]
    chats = [r for r in requests if r["path"] == "/seq/e2e/chat/chat/completions"]
    assert len(chats) == 1, requests
    assert dict((k.lower(), v) for k, v in chats[0]["headers"]).get("authorization") == "Bearer " + KEY
    with open(log.name, "rb") as f:
        assert KEY.encode() not in f.read(), "the key in the application's output"
    leaks = files_containing(os.environ["HOME"], KEY.encode())
    leaks += files_containing(os.environ.get("XDG_DATA_HOME", os.environ["HOME"]), KEY.encode())
    assert not leaks, "the key in the clear in %s" % leaks
    os.unlink(log.name)
    print("translation end-to-end: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
