"""Headless X displays for tests: Xvfb (one monitor) or Xorg with the dummy
driver (two monitors side by side), optionally openbox and xcompmgr, and an
isolated HOME and XDG folders per test. Python 3 standard library only."""

import os
import shutil
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DUMMY_CONF = os.path.join(HERE, "xorg-dummy.conf")


def _read_display(fd_read, proc, timeout=15.0):
    """Reads the display number the server writes to -displayfd once ready."""
    deadline = time.monotonic() + timeout
    data = b""
    os.set_blocking(fd_read, False)
    while time.monotonic() < deadline:
        try:
            chunk = os.read(fd_read, 64)
            if chunk:
                data += chunk
                if data.endswith(b"\n"):
                    return ":" + data.decode().strip()
        except BlockingIOError:
            pass
        if proc.poll() is not None:
            raise RuntimeError("X server exited early with %s" % proc.returncode)
        time.sleep(0.02)
    raise RuntimeError("X server did not report a display")


class Display:
    """One headless X server and its helpers; use as a context manager."""

    def __init__(self, monitors=1, wm=False, compositor=False, size=(1920, 1080)):
        self.monitors = monitors
        self.wm = wm
        self.compositor = compositor
        self.size = size
        self.name = None
        self.procs = []
        self.home = None
        self._log = None

    def env(self):
        """The environment for programs on this display, in the isolated HOME."""
        env = dict(os.environ)
        env.update({
            "DISPLAY": self.name,
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_STATE_HOME": os.path.join(self.home, ".local", "state"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "runtime"),
            "GDK_BACKEND": "x11",
        })
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def __enter__(self):
        self.home = tempfile.mkdtemp(prefix="quorvane-test-home-")
        for sub in (".config", ".local/share", ".cache", ".local/state", "runtime", "Desktop", "Pictures"):
            os.makedirs(os.path.join(self.home, sub), exist_ok=True)
        os.chmod(os.path.join(self.home, "runtime"), 0o700)
        try:
            self._start_server()
            if self.wm:
                self._spawn(["openbox", "--sm-disable"])
                time.sleep(0.3)
            if self.compositor:
                self._spawn(["xcompmgr", "-n"])
                time.sleep(0.2)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _start_server(self):
        read_fd, write_fd = os.pipe()
        self._log = open(os.path.join(self.home, "xserver.log"), "wb")
        if self.monitors == 1:
            w, h = self.size
            cmd = ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % (w, h),
                   "-nolisten", "tcp", "-noreset"]
        else:
            cmd = ["Xorg", "-displayfd", str(write_fd), "-noreset", "-nolisten", "tcp", "-config", DUMMY_CONF,
                   "-logfile", os.path.join(self.home, "xorg.log")]
        proc = subprocess.Popen(cmd, pass_fds=(write_fd,), stdout=self._log, stderr=self._log)
        os.close(write_fd)
        self.procs.append(proc)
        try:
            self.name = _read_display(read_fd, proc)
        finally:
            os.close(read_fd)
        if self.monitors > 1:
            self._layout_monitors()

    def _layout_monitors(self):
        w, h = self.size
        mode = "%dx%d" % (w, h)
        env = self.env()
        subprocess.run(["xrandr", "--output", "DUMMY0", "--mode", mode, "--pos", "0x0", "--primary"],
                       env=env, check=True, capture_output=True)
        for i in range(1, self.monitors):
            out = "DUMMY%d" % i
            subprocess.run(["xrandr", "--addmode", out, mode], env=env, check=False, capture_output=True)
            subprocess.run(["xrandr", "--output", out, "--mode", mode, "--pos", "%dx0" % (w * i)],
                           env=env, check=True, capture_output=True)

    def _spawn(self, cmd):
        proc = subprocess.Popen(cmd, env=self.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(proc)
        return proc

    def __exit__(self, *exc):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        self.procs = []
        if self._log:
            self._log.close()
        if self.home and not os.environ.get("QUORVANE_KEEP_TEST_HOME"):
            shutil.rmtree(self.home, ignore_errors=True)
        return False
