"""Image copies through the real application on a headless display: the PNG
is readable with xclip, byte for byte, after the helper child has exited and
again after the application has quit; a second copy replaces the first owner
(only one owner process remains); the executable's helper mode refuses a
payload path that is a link or a file put in the payload's place, and leaves
that file alone."""

import base64
import os
import signal
import struct
import subprocess
import sys
import stat
import uuid
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "lib"))

from app import App, default_binary, wait_for  # noqa: E402

OWNER_NAME = "quorvane-owner"


def png(width, height, seed):
    rows = b"".join(b"\x00" + bytes((x * seed + y) % 256 for x in range(width * 4)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def xclip_out(target):
    return subprocess.run(["xclip", "-selection", "clipboard", "-t", target, "-o"], capture_output=True,
                          timeout=20).stdout


def on_our_display(pid):
    """Other end-to-end runs on the machine have owners of their own."""
    try:
        with open("/proc/%s/environ" % pid, "rb") as f:
            env = f.read().split(b"\0")
    except OSError:
        return False
    return ("DISPLAY=%s" % os.environ["DISPLAY"]).encode() in env


def owners():
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/comm" % pid) as f:
                name = f.read().strip()
            with open("/proc/%s/stat" % pid) as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
        if name == OWNER_NAME and state != "Z" and on_our_display(pid):
            found.append(int(pid))
    return found


def helper_children():
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                argv = f.read().split(b"\0")
            with open("/proc/%s/comm" % pid) as f:
                name = f.read().strip()
        except OSError:
            continue
        if b"--clipboard-helper" in argv and name != OWNER_NAME and on_our_display(pid):
            found.append(int(pid))
    return found


def private_temp_dir():
    """The folder the application uses: $XDG_RUNTIME_DIR/quorvane when the
    runtime folder is private to this user, else /tmp/quorvane-<uid>."""
    runtime = os.environ.get("XDG_RUNTIME_DIR")
    if runtime and os.path.isabs(runtime):
        try:
            st = os.lstat(runtime)
            if stat.S_ISDIR(st.st_mode) and st.st_uid == os.geteuid() and not st.st_mode & 0o077:
                return os.path.join(runtime, "quorvane")
        except OSError:
            pass
    return "/tmp/quorvane-%d" % os.geteuid()


def ok(answer):
    status, value = answer
    assert status == "ok", value
    return value


def copy(app, data):
    result = ok(app.invoke("copy_image_to_clipboard", {"base64Data": base64.b64encode(data).decode()}))
    assert sorted(result) == ["durationMs", "operationId", "phase"] and result["phase"] == "ready", result
    return result


def check_copies(app):
    first = png(64, 48, 3)
    copy(app, first)
    assert helper_children() == [], "the helper child is still running"
    assert xclip_out("image/png") == first
    targets = xclip_out("TARGETS").split()
    assert b"image/png" in targets and b"image/bmp" in targets, targets
    bmp = xclip_out("image/bmp")
    assert bmp[:2] == b"BM" and len(bmp) == 14 + 124 + 64 * 48 * 4, len(bmp)
    assert len(owners()) == 1, owners()
    before = owners()

    second = png(320, 200, 7)
    copy(app, second)
    assert xclip_out("image/png") == second
    wait_for(lambda: len(owners()) == 1 and owners() != before, 10, what="the first owner to give way")
    assert not [f for f in os.listdir(private_temp_dir()) if f.startswith("quorvane-clipboard-")]

    status, refused = app.invoke("copy_image_to_clipboard", {"base64Data": "data:image/png;base64,AAAA"})
    assert status == "error" and refused["category"] == "invalidPayload", refused
    assert refused["retryable"] is False and refused["deliveryAcknowledged"] is False, refused
    assert xclip_out("image/png") == second
    return second


def run_helper(op, path, identity):
    return subprocess.run([default_binary(), "--clipboard-helper", "--operation-id", op, "--png", path,
                           "--payload-identity", identity], capture_output=True, timeout=30)


def check_refused_payloads():
    temp = private_temp_dir()
    op = str(uuid.uuid4())
    expected = ('{"event":"failed","operationId":"%s","category":"invalidPayload"}\n' % op).encode()

    # A link named like the payload: refused, and neither it nor its target touched.
    target = os.path.join(temp, "link-target.png")
    with open(target, "wb") as f:
        f.write(png(8, 8, 1))
    link = os.path.join(temp, "quorvane-clipboard-%s-link01" % op)
    os.symlink(target, link)
    st = os.stat(target)
    done = run_helper(op, link, "%d:%d" % (st.st_dev, st.st_ino))
    assert done.returncode == 1 and done.stdout == expected, done
    assert os.path.islink(link) and os.path.getsize(target) == len(png(8, 8, 1))
    os.remove(link)
    os.remove(target)

    # Another file put in the payload's place (the original still open, as the core keeps it).
    path = os.path.join(temp, "quorvane-clipboard-%s-swap01" % op)
    with open(path, "wb") as f:
        f.write(png(8, 8, 2))
    original = os.open(path, os.O_RDONLY)
    st = os.fstat(original)
    os.rename(path, path + ".old")
    with open(path, "wb") as f:
        f.write(png(8, 8, 5))
    done = run_helper(op, path, "%d:%d" % (st.st_dev, st.st_ino))
    os.close(original)
    assert done.returncode == 1 and done.stdout == expected, done
    with open(path, "rb") as f:
        assert f.read() == png(8, 8, 5)
    os.remove(path)
    os.remove(path + ".old")


def main():
    try:
        with App() as app:
            app.switch_to_label("main")
            app.wait_loaded()
            last = check_copies(app)
        # The application is gone; the image stays with its owner.
        wait_for(lambda: xclip_out("image/png") == last, 10, what="the image after quitting")
        assert len(owners()) == 1, owners()
        check_refused_payloads()
        # Another client taking the selection ends the owner.
        taker = subprocess.Popen(["xclip", "-selection", "clipboard", "-i", "-quiet"], stdin=subprocess.PIPE)
        taker.stdin.write(b"text")
        taker.stdin.close()
        try:
            wait_for(lambda: owners() == [], 10, what="the owner to exit")
        finally:
            taker.kill()
            taker.wait()
    finally:
        for pid in owners():
            os.kill(pid, signal.SIGKILL)
    print("clipboard copy: ok")


if __name__ == "__main__":
    main()
