/*
 * Serves pages of the verimora scheme to WebKitGTK out of memory. Registration hooks a handler
 * into the web context; the handler looks up the requested path in the page assets, decodes the
 * asset it finds and answers with its bytes and status 200. An unknown path or another origin gets
 * a plain text 404, and a failed decode ends the request with a GError. The handler keeps a bare
 * pointer to the assets and shares no other state between requests.
 */
#include "shell/gtk_page_scheme.hpp"

#include <cstring>
#include <string_view>
#include <vector>

namespace verimora::gtk {

namespace {

// Uses up the caller's reference to `bytes`. The stream, the response and the request take
// references of their own, so dropping the local ones at the end leaves the data alive until
// WebKit has read it.
void finishWithBytes(WebKitURISchemeRequest* request, GBytes* bytes, const char* contentType, int status,
                     const char* reason) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_content_type(response, contentType);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), reason);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void answerNotFound(WebKitURISchemeRequest* request) {
  static constexpr char kText[] = "Bulunamadı";
  finishWithBytes(request, g_bytes_new_static(kText, std::strlen(kText)), "text/plain; charset=utf-8", 404,
                  "Not Found");
}

void onPageRequest(WebKitURISchemeRequest* request, gpointer userData) {
  const auto& pages = *static_cast<const PageAssets*>(userData);
  const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  const PageAsset* asset =
      uri.starts_with(kPageOrigin) ? pages.find(webkit_uri_scheme_request_get_path(request)) : nullptr;
  if (asset == nullptr) {
    answerNotFound(request);
    return;
  }
  try {
    // Each request gets its own buffer; GBytes frees it when WebKit is done.
    auto* content = new std::vector<std::uint8_t>(asset->decode());
    // The vector is passed twice: its data as the content, the vector itself as the argument of
    // the free function, which must delete the object and not the data pointer.
    GBytes* bytes = g_bytes_new_with_free_func(
        content->data(), content->size(), [](gpointer owned) { delete static_cast<std::vector<std::uint8_t>*>(owned); },
        content);
    const std::string contentType(asset->contentType());
    finishWithBytes(request, bytes, contentType.c_str(), 200, "OK");
  } catch (const std::exception& e) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_INVALID_DATA, e.what());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }
}

}  // namespace

void registerPageScheme(WebKitWebContext* context, const PageAssets& pages) {
  // The cast only fits the gpointer parameter; the handler reads the assets through a const
  // reference again.
  webkit_web_context_register_uri_scheme(context, kPageScheme, onPageRequest, const_cast<PageAssets*>(&pages), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPageScheme);
}

}  // namespace verimora::gtk
