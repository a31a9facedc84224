"""A capture session on the real application: acquired by the main page,
moved to capturing, cancelled and released, after which capture_status answers
null; the cancel's clean-up is in the support trace. An acknowledged capture
is released the same way, and a second acquire while a session runs answers
for that session."""

import os
import sys
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "lib"))

from app import App, wait_for  # noqa: E402


def trace_lines():
    path = os.path.join(os.environ["XDG_DATA_HOME"], "app.quorvane", "quorvane-support-trace.log")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n").split("\t") for line in f]


def ok(answer):
    status, value = answer
    assert status == "ok", value
    return value


def check_acquire_cancel_release(app):
    assert ok(app.invoke("capture_status")) is None
    request_id = str(uuid.uuid4())
    acquired = ok(app.invoke("acquire_capture", {"requestId": request_id.upper(), "action": "region"}))
    assert acquired["status"] == "acquired", acquired
    lease = acquired["lease"]
    assert lease["requestId"] == request_id and lease["phase"] == "delayed", lease
    assert lease["action"] == "region" and lease["activeWindowLabel"] is None, lease
    assert list(acquired) == ["status", "lease"], acquired

    again = ok(app.invoke("acquire_capture", {"requestId": str(uuid.uuid4()), "action": {"region": None}}))
    assert again == {"status": "existingSession", "lease": lease}, again
    busy = ok(app.invoke("acquire_capture", {"requestId": str(uuid.uuid4()), "action": "gif"}))
    assert busy == {"status": "captureBusy", "action": "region", "phase": "delayed", "windowLabel": None}, busy

    moved = ok(app.invoke("transition_capture", {"requestId": request_id, "next": "capturing"}))
    assert moved["phase"] == "capturing", moved
    status, refused = app.invoke("transition_capture", {"requestId": request_id, "next": "capturing"})
    assert status == "error" and refused == {"code": "invalidTransition", "from": "capturing", "next": "capturing"}

    released = ok(app.invoke("cancel_capture", {"requestId": request_id}))
    assert released == {"status": "released"}, released
    assert ok(app.invoke("capture_status")) is None
    status, stale = app.invoke("cancel_capture", {"requestId": request_id})
    assert status == "error" and stale == {"code": "staleRequest", "requestId": request_id}, stale

    events = [(f[3], f[4]) for f in trace_lines() if f[3].startswith("capture.cleanup.")]
    assert [e for e, _ in events] == ["capture.cleanup.started", "capture.cleanup.finished"], events
    assert events[0][1].startswith("origin=capture-cancel action=Region cleanup_id="), events
    assert events[1][1].endswith(" result=released"), events
    print("acquire, cancel, release: capture_status null, cleanup traced")


def check_acknowledge_release(app):
    request_id = str(uuid.uuid4())
    lease = ok(app.invoke("acquire_capture", {"requestId": request_id, "action": "screen"}))["lease"]
    ok(app.invoke("transition_capture", {"requestId": request_id, "next": "capturing"}))
    continuation = {"requestId": lease["requestId"], "sessionId": lease["sessionId"], "action": "screen"}
    released = ok(app.invoke("acknowledge_legacy_consumer", {"continuation": continuation, "outcome": "delivered"}))
    assert released == {"status": "released"}, released
    assert ok(app.invoke("capture_status")) is None
    print("acknowledged capture released")


def main():
    with App() as app:
        app.switch_to_label("main")
        app.wait_loaded()
        check_acquire_cancel_release(app)
        check_acknowledge_release(app)


if __name__ == "__main__":
    main()
