"""gnome-keyring's Secret Service on the test's own session bus, unlocked with
a test password, for the tests of keys the application keeps there."""

import os
import subprocess

from app import wait_for


class Keyring:
    def __enter__(self):
        self.proc = subprocess.Popen(
            ["gnome-keyring-daemon", "--foreground", "--replace", "--unlock", "--components=secrets"],
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.proc.stdin.write(b"e2e-keyring-password")
        self.proc.stdin.close()
        wait_for(self.owned, 20, what="the Secret Service on the session bus")
        return self

    @staticmethod
    def owned():
        out = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                              "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                              "string:org.freedesktop.secrets"], capture_output=True, text=True).stdout
        return "boolean true" in out

    @staticmethod
    def store(account, label, secret):
        """Puts a secret of the application's schema into the keyring."""
        done = subprocess.run(["secret-tool", "store", "--label=" + label, "xdg:schema", "app.quorvane.Secret",
                               "account", account], input=secret.encode(), capture_output=True, timeout=30)
        assert done.returncode == 0, done.stderr

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait(10)
        return False


def files_containing(folder, needle):
    """The files below folder whose bytes hold needle: where a secret leaked."""
    found = []
    for base, _dirs, files in os.walk(folder):
        for name in files:
            path = os.path.join(base, name)
            try:
                with open(path, "rb") as f:
                    if needle in f.read():
                        found.append(path)
            except OSError:
                pass
    return found
