#pragma once
// The X11 clipboard for the helper child. On X11 a selection lives only as
// long as its owner, so the child forks (before any toolkit starts) a
// detached owner process in its own session that holds CLIPBOARD, serves the
// image until another client takes the selection (or a clipboard manager has
// stored it, or a long lifetime ends) and then exits. put() succeeds only
// once that owner reports the selection as its own.

#include <memory>

#include "clipboard/image_clipboard.h"

namespace qv::clipboard {

std::unique_ptr<ImageClipboard> make_x11_owner_clipboard();

// The same clipboard with its owner forked at once: it connects to the
// display and readies the toolkit's selection window while the helper still
// waits for its command line, then waits for the image. A put() with no
// owner waiting (it failed to start, or died) forks one as above. Dropping
// the clipboard unused ends the waiting owner.
std::unique_ptr<ImageClipboard> make_waiting_x11_owner_clipboard();

}  // namespace qv::clipboard
