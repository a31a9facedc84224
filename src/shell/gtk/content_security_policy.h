#pragma once
// The content security policy of every page, sent as a response header of our
// scheme: scripts and workers only from the application (WebAssembly may be
// compiled), styles from the application, inline and the web-font style
// service, fonts from the application and the web-font file service, images
// from the application, data:/blob: URLs and the stock-photo service,
// connections to the application itself, data:/blob: and the font services.
namespace qv::shell::gtk {
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; "
    "script-src 'self' 'wasm-unsafe-eval'; "
    "worker-src 'self'; "
    "style-src 'self' 'unsafe-inline' https://fonts.googleapis.com; "
    "font-src 'self' https://fonts.gstatic.com; "
    "img-src 'self' data: blob: https://images.unsplash.com; "
    "connect-src 'self' data: blob: https://fonts.googleapis.com https://fonts.gstatic.com; "
    "object-src 'none'; base-uri 'self'";
}  // namespace qv::shell::gtk
