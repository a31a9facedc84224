/*
 * Serves the `app` scheme for WebKit from three sources: files under the asset prefix, bytes the
 * core put into the store, and the embedded pages. serve() parses the URI, requires host localhost
 * and keeps the path percent-encoded, so each branch decodes it exactly once. Asset paths must
 * resolve to a file the user chose or one below a folder given to allow_dir(). Store items are
 * looked up before embedded assets, so an item put at "index.html" shadows the embedded page.
 * Every response, including 404, goes through finish_stream() and carries the same security
 * headers.
 */
#include "shell/gtk/uri_scheme.h"

#include <fcntl.h>
#include <gio/gunixinputstream.h>
#include <libsoup/soup.h>
#include <sys/stat.h>
#include <unistd.h>

#include "assets/assets.h"
#include "shell/chosen_files.h"
#include "shell/gtk/content_security_policy.h"

namespace qv::shell::gtk {
namespace {

// Frees the heap-held shared_ptr once WebKit lets go of the GBytes. Until then the vector stays
// alive even if put() or remove() replaces the store entry while a response is still being read.
void free_shared_bytes(gpointer data) { delete static_cast<std::shared_ptr<const std::vector<uint8_t>>*>(data); }

// Every response, 404 included, gets the content security policy, nosniff and no-cache headers.
void finish_stream(WebKitURISchemeRequest* request, GInputStream* stream, gint64 length,
                   const std::string& content_type, int status, const char* reason) {
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  webkit_uri_scheme_response_set_status(response, status, reason);
  // Content-Type must be a real header: WebAssembly streaming checks it.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", kContentSecurityPolicy);
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  // Drops the reference taken by webkit_uri_scheme_response_new once the request is finished with
  // it.
  g_object_unref(response);
}

void finish(WebKitURISchemeRequest* request, GBytes* bytes, const std::string& content_type, int status,
            const char* reason) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  finish_stream(request, stream, gint64(g_bytes_get_size(bytes)), content_type, status, reason);
  g_object_unref(stream);
}

void not_found(WebKitURISchemeRequest* request) {
  static const char kText[] = "Not found";
  // sizeof minus one leaves out the trailing NUL of the literal.
  GBytes* bytes = g_bytes_new_static(kText, sizeof(kText) - 1);
  finish(request, bytes, "text/plain; charset=utf-8", 404, "Not Found");
  g_bytes_unref(bytes);
}

// The path arrives still percent-encoded and is decoded exactly once, so a
// file named "a%41.png" stays reachable. "/a/b.js" → "a/b.js"; "/" →
// "index.html". Refuses ".." segments and escaped NULs.
std::optional<std::string> decode_path(std::string_view encoded) {
  std::string raw(encoded);
  char* unescaped = g_uri_unescape_string(raw.c_str(), nullptr);
  // A string GLib refuses to unescape is treated as not found.
  if (!unescaped) return std::nullopt;
  std::string p = unescaped;
  g_free(unescaped);
  return p;
}

std::optional<std::string> page_path(std::string_view encoded) {
  auto p = decode_path(encoded);
  if (!p) return std::nullopt;
  while (!p->empty() && p->front() == '/') p->erase(0, 1);
  if (p->empty()) *p = "index.html";
  // Only whole ".." segments are refused: "a/../b" and ".." fail, while "a..b/c" passes.
  if (*p == ".." || p->starts_with("../") || p->find("/../") != std::string::npos || p->ends_with("/.."))
    return std::nullopt;
  return p;
}

// Streamed from a descriptor of our own, never mapped: a file that someone
// truncates while it is read then ends early instead of raising SIGBUS.
void serve_file(WebKitURISchemeRequest* request, const std::filesystem::path& file) {
  // O_NOFOLLOW refuses a symlink as the last component. The fstat below checks the descriptor
  // actually opened, not the path, so a file swapped between the check and the read does not
  // matter.
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    return not_found(request);
  }
  // TRUE hands the descriptor to the stream, which closes it.
  GInputStream* stream = g_unix_input_stream_new(fd, TRUE);
  finish_stream(request, stream, st.st_size, std::string(assets::content_type_for(file.filename().string())), 200,
                "OK");
  g_object_unref(stream);
}

void serve(WebKitURISchemeRequest* request, gpointer user_data) {
  auto* resources = static_cast<SchemeResources*>(user_data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // G_URI_FLAGS_ENCODED_PATH leaves the path percent-encoded, so decoding happens once in
  // decode_path.
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED_PATH, nullptr);
  bool local = parsed && g_strcmp0(g_uri_get_host(parsed), "localhost") == 0;
  std::string encoded = parsed && g_uri_get_path(parsed) ? g_uri_get_path(parsed) : "";
  if (parsed) g_uri_unref(parsed);
  if (!local) return not_found(request);

  const std::string asset_root = "/" + std::string(kAssetPrefix);
  if (encoded.starts_with(asset_root)) {
    // The rest after the prefix must itself be an absolute path: "/asset//home/u/a.png" yields
    // "/home/u/a.png"; "/asset/a.png" yields "a.png", which asset_file refuses.
    auto absolute = decode_path(std::string_view(encoded).substr(asset_root.size()));
    auto file = absolute ? resources->asset_file(*absolute) : std::nullopt;
    return file ? serve_file(request, *file) : not_found(request);
  }

  auto path = page_path(encoded);
  if (!path) return not_found(request);
  if (auto item = resources->get(*path)) {
    auto* keep = new std::shared_ptr<const std::vector<uint8_t>>(item->bytes);
    GBytes* bytes = g_bytes_new_with_free_func((*keep)->data(), (*keep)->size(), free_shared_bytes, keep);
    finish(request, bytes, item->content_type, 200, "OK");
    g_bytes_unref(bytes);
    return;
  }
  if (auto asset = assets::find(*path)) {
    GBytes* bytes = g_bytes_new_static(asset->bytes.data(), asset->bytes.size());
    finish(request, bytes, std::string(asset->content_type), 200, "OK");
    g_bytes_unref(bytes);
    return;
  }
  not_found(request);
}

}  // namespace

void SchemeResources::put(const std::string& path, std::shared_ptr<const std::vector<uint8_t>> bytes,
                          const std::string& content_type) {
  std::string key = path;
  while (!key.empty() && key.front() == '/') key.erase(0, 1);
  std::lock_guard lock(mutex_);
  // A null pointer is stored as an empty vector, so get() never returns an Item with null bytes.
  items_[key] = Item{bytes ? std::move(bytes) : std::make_shared<const std::vector<uint8_t>>(), content_type};
}

void SchemeResources::remove(const std::string& path) {
  std::string key = path;
  while (!key.empty() && key.front() == '/') key.erase(0, 1);
  std::lock_guard lock(mutex_);
  items_.erase(key);
}

// The path is looked up as given; serve() passes it already stripped by page_path.
std::optional<SchemeResources::Item> SchemeResources::get(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = items_.find(path);
  if (it == items_.end()) return std::nullopt;
  return it->second;
}

void SchemeResources::allow_dir(const std::filesystem::path& dir) {
  std::error_code ec;
  // A folder that cannot be canonicalized, for instance one that does not exist, is skipped
  // silently.
  auto canonical = std::filesystem::canonical(dir, ec);
  if (ec) return;
  std::lock_guard lock(mutex_);
  asset_dirs_.push_back(canonical);
}

std::optional<std::filesystem::path> SchemeResources::asset_file(const std::string& absolute) const {
  std::filesystem::path requested(absolute);
  if (!requested.is_absolute()) return std::nullopt;
  std::error_code ec;
  // canonical resolves symlinks and "." or ".." parts before the containment check, so a link
  // inside an allowed folder pointing outside is judged by its target.
  auto file = std::filesystem::canonical(requested, ec);
  if (ec || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  std::lock_guard lock(mutex_);
  if (chosen_files().contains(file)) return file;
  for (const auto& dir : asset_dirs_) {
    auto rel = file.lexically_relative(dir);
    // With folder /home/u/pics: "a.png" passes; "../x.png" (a file outside) fails; "." (the folder
    // itself) fails.
    if (!rel.empty() && *rel.begin() != ".." && rel != ".") return file;
  }
  return std::nullopt;
}

void register_app_scheme(WebKitWebContext* context, SchemeResources* resources) {
  webkit_web_context_register_uri_scheme(context, kScheme, serve, resources, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
}

std::optional<std::string> page_url(const std::string& page) {
  if (page == "about:blank") return page;
  if (page.starts_with(std::string(kOrigin) + "/")) return page;
  if (page.find("://") != std::string::npos || page.starts_with("//")) return std::nullopt;
  std::string rel = page;
  while (!rel.empty() && rel.front() == '/') rel.erase(0, 1);
  return std::string(kOrigin) + "/" + rel;
}

}  // namespace qv::shell::gtk
