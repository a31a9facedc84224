#pragma once
// Sent with every response of our scheme. Code runs only from the bundle (the
// image codecs need WebAssembly); the outside hosts are the font and
// stock-photo services the editor offers, and inline styles stay because the
// component library sets them.
namespace qv::shell::gtk {
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; "
    "script-src 'self' 'wasm-unsafe-eval'; "
    "worker-src 'self'; "
    "style-src 'self' 'unsafe-inline' https://fonts.googleapis.com; "
    "font-src 'self' https://fonts.gstatic.com; "
    "img-src 'self' data: blob: " QV_PHOTO_ORIGIN_CSP "; "
    "connect-src 'self' data: blob: https://fonts.googleapis.com https://fonts.gstatic.com; "
    "object-src 'none'; base-uri 'self'";
}  // namespace qv::shell::gtk
