"""Without a reachable X display the application says so and ends with 1 (no
abort, no core file), a second launch the same way: DISPLAY unset, and a
display that does not exist."""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "lib"))

from app import default_binary  # noqa: E402

for display, shown in ((None, "(DISPLAY is not set)"), (":93", ":93")):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("QUORVANE_AUTOMATION", None)
    if display:
        env["DISPLAY"] = display
    for launch in ("first", "second"):
        run = subprocess.run([default_binary()], env=env, capture_output=True, text=True, timeout=60)
        assert run.returncode == 1, (display, launch, run.returncode, run.stderr)
        assert "quorvane: cannot open display %s\n" % shown in run.stderr, (display, launch, run.stderr)
print("no display: a clear error and exit code 1, twice")
