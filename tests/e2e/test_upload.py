"""Uploading from the main page of the real application to a loopback image
host with a CA made for this run: the record, the progress events the page
hears, the history file and its mode, and the image host's key read from the
session's keyring, sent as the form's key and found in no output, trace or
local storage of the application."""

import base64
import json
import os
import stat
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "lib"))

from app import App, wait_for  # noqa: E402
from loopback_host import read_requests, start_server  # noqa: E402
from secret_service import Keyring  # noqa: E402

KEY = "5f4dcc3b5aa765d61d8327deb882cf99"


def all_files_text(root):
    """Every file below root, as bytes joined."""
    chunks = []
    for base, _, files in os.walk(root):
        for name in files:
            try:
                with open(os.path.join(base, name), "rb") as f:
                    chunks.append(f.read())
            except OSError:
                pass
    return b"\n".join(chunks)


def main():
    with Keyring() as keyring:
        keyring.store("imgbb-api-key", "Quorvane image host API key", KEY)
        run()


def run():
    server, info = start_server()
    log = tempfile.NamedTemporaryFile(prefix="qv-upload-e2e-", suffix=".log", delete=False)
    env = dict(os.environ)
    env["QUORVANE_UPLOAD_ENDPOINT"] = "https://127.0.0.1:%d/ok/1/upload" % info["port"]
    env["QUORVANE_UPLOAD_CA_FILE"] = info["ca"]
    env["no_proxy"] = env["NO_PROXY"] = "127.0.0.1"
    data_dir = os.path.join(os.environ["XDG_DATA_HOME"], "app.quorvane")
    history = os.path.join(data_dir, "upload-history.json")
    image = base64.b64encode(b"\x89PNG\r\n\x1a\n" + bytes(range(256)) * 40).decode()
    try:
        with App(env=env, log_path=log.name) as app:
            app.switch_to_label("main")
            app.wait_loaded()
            app.record("upload-progress")
            status, record = app.invoke("upload_to_cloud", {"base64Data": image, "provider": "imgbb"})
            assert status == "ok", record
            assert set(record) == {"url", "delete_hash", "provider", "timestamp"}, record
            assert record["url"] == "https://i.example/a.png" and record["delete_hash"] == "https://example/del/a"
            assert record["provider"] == "imgbb" and record["timestamp"] > 1700000000
            events = wait_for(lambda: (lambda e: e if len(e) >= 2 else None)(app.recorded("upload-progress")),
                              what="two progress events")
            assert [e["payload"] for e in events] == [
                {"status": "uploading", "progress": 0},
                {"status": "complete", "progress": 100, "url": record["url"]},
            ], events
            assert all(e["source"] is None for e in events), events

            status, value = app.invoke("add_upload_history", {"record": record})
            assert status == "ok" and value is None, value
            status, value = app.invoke("get_upload_history")
            assert status == "ok" and value == [record], value

            status, value = app.invoke("upload_to_cloud", {"base64Data": "", "provider": "ImgBB"})
            assert (status, value) == ("error", "Unknown provider: ImgBB"), value

        mode = stat.S_IMODE(os.stat(history).st_mode)
        assert mode == 0o600, oct(mode)
        with open(history, encoding="utf-8") as f:
            assert json.load(f) == {"records": [record]}
    finally:
        requests = read_requests(server)

    uploads = [r for r in requests if r.get("path") == "/ok/1/upload"]
    assert len(uploads) == 1, requests
    body = base64.b64decode(uploads[0]["body"]).decode()
    assert 'name="key"\r\n\r\n%s\r\n' % KEY in body, body[:400]
    assert 'name="image"\r\n\r\n%s\r\n' % image in body

    # The key went to the host and nowhere else the application writes.
    with open(log.name, "rb") as f:
        assert KEY.encode() not in f.read(), "key in the application's output"
    assert KEY.encode() not in all_files_text(data_dir), "key in the data folder (trace, web storage, history)"
    os.unlink(log.name)
    print("upload end-to-end: ok")


if __name__ == "__main__":
    main()
