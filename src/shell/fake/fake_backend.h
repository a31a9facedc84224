#pragma once
// The in-process shell backend for tests (no display needed). After building,
// reach the test side with FakeApp::of(app).
#include <memory>

#include "shell/builder.h"
#include "shell/fake/fake_app.h"

namespace qv::shell {
std::unique_ptr<Backend> make_fake_backend();
}  // namespace qv::shell
