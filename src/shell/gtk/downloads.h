#pragma once
// Downloads a page starts (a link with a download name, e.g. an exported
// settings file) are saved where the user says in a save chooser holding the
// suggested name. Nothing is written when the chooser is cancelled; the data
// lands in a hidden file beside the target and takes the target's name only
// once it is complete.

#include <webkit2/webkit2.h>

namespace qv::shell::gtk {

void save_downloads_through_chooser(WebKitWebContext* context);

}  // namespace qv::shell::gtk
