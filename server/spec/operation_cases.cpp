/*
 * Builds the OpenAPI fragments for operations whose request or reply is not plain JSON, or that
 * answer with extra statuses. Three lookups compare a method and a path template as exact text and
 * return either a finished fragment or nothing: an empty optional for the upload body and the
 * success reply, an empty vector for the extra replies. The helpers in the unnamed namespace
 * assemble the nested objects, and each lookup builds its values afresh. One operation can appear
 * in two lookups, as the clip file does: its full reply comes from special_success_response, its
 * 206, 416 and 404 from extra_responses.
 */
#include "server/spec/operation_cases.hpp"

#include <initializer_list>
#include <span>

#include "server/spec/schema_words.hpp"

namespace corvalith::server::spec {

namespace {

using Types = std::initializer_list<std::string_view>;

// Used for both the full reply and the 206 part of the clip file, so the two list the same media
// types.
constexpr std::string_view kClipTypes[] = {"video/mp4", "video/quicktime", "video/x-matroska"};
constexpr std::string_view kClipGone = "`clip_not_found`: the clip is not in the folder any more.";

// Makes one `content` entry per media type, keyed by the type and holding the binary schema. An
// empty span gives an empty object.
Value binary_content(std::span<const std::string_view> media_types) {
  Value content = Value::object();
  for (std::string_view t : media_types) content[std::string(t)]["schema"] = binary_file_schema();
  return content;
}

// Lets callers write a braced list of types. The span only views the list's backing array, which
// lives until the caller's full expression ends, so it must be used up within this call and not
// stored.
Value binary_content(Types media_types) { return binary_content(std::span(media_types.begin(), media_types.size())); }

Value header(std::string_view description) {
  Value h = Value::object();
  h["description"] = description;
  h["schema"] = text().value();
  return h;
}

// Points at the shared `ApiError` schema by name, so a change to the error body is made in that
// component and not here. The component map has to hold a schema of that name.
Value error_response(std::string_view description) {
  Value r = Value::object();
  r["description"] = description;
  r["content"]["application/json"]["schema"] = ref("ApiError").value();
  return r;
}

// Adds the `Content-Disposition` header to whatever it describes. A binary reply that should not
// carry that header has to be put together by hand, as the Store's asset reply is.
Value download(std::span<const std::string_view> media_types, std::string_view description) {
  Value r = Value::object();
  r["description"] = description;
  r["headers"]["Content-Disposition"] = header("`attachment; filename=\"\u2026\"`: the name to save it as.");
  r["content"] = binary_content(media_types);
  return r;
}

Value download(Types media_types, std::string_view description) {
  return download(std::span(media_types.begin(), media_types.size()), description);
}

// `required` here is about the body as a whole. Which form fields must be present is decided by
// the schema's own required list, so a form can be mandatory while its fields stay optional.
Value multipart(Schema schema) {
  Value body = Value::object();
  body["required"] = true;
  body["content"]["multipart/form-data"]["schema"] = std::move(schema).value();
  return body;
}

Value file_upload() { return multipart(object().prop("file", Schema(binary_file_schema())).req({"file"})); }

}  // namespace

// Declared in the header, which is why the helpers above can call it before this definition.
Value binary_file_schema() { return text().set("format", "binary").value(); }

std::optional<Value> upload_request_body(std::string_view method, std::string_view path) {
  // The paths below count as uploads for POST alone; the same path with another method gets no
  // upload body.
  if (method != "POST") return std::nullopt;
  if (path == "/media" || path == "/import" || path == "/designs/import") return file_upload();
  // No field is put in a required list, so a form with only `points` or only `tips` fits the
  // schema.
  if (path == "/import/streamlabs/preview") {
    return multipart(object()
                         .desc("Send the exports you have: each field is optional.")
                         .prop("platform", text().one_of_texts({"twitch", "youtube", "kick"}).desc("Whose viewers the points are."))
                         .prop("points", Schema(binary_file_schema()))
                         .prop("tips", Schema(binary_file_schema())));
  }
  return std::nullopt;
}

std::optional<Value> special_success_response(std::string_view method, std::string_view path) {
  // Compares with the template and not with a real address: `/clips/{id}/file` matches,
  // `/clips/42/file` does not.
  const auto is = [&](std::string_view m, std::string_view p) { return method == m && path == p; };
  if (is("POST", "/designs/{id}/export")) return download({"application/zip"}, "A `.corvadesign` package (a zip).");
  if (is("POST", "/diagnostics/report.zip")) return download({"application/zip"}, "The redacted support report (a zip).");
  if (is("POST", "/export")) {
    return download({"application/zip"}, "A `.corvapack` backup bundle (a zip, streamed; it can be gigabytes).");
  }
  if (is("GET", "/moments/markers/export")) {
    return download({"text/csv", "text/plain"}, "The markers: CSV, or text (`format=csv|txt|youtube`).");
  }
  if (is("GET", "/pro/backups/key")) return download({"text/plain"}, "The cloud backup recovery key file (text).");
  if (is("GET", "/clips/{id}/file")) {
    return download(kClipTypes, "The clip's bytes; the type follows the file (`.mp4`, `.mov`, `.mkv`). A `Range` header "
                                "gets `206` (`Content-Range`).");
  }
  if (is("GET", "/clips/{id}/captions.srt")) {
    return download({"application/x-subrip"}, "The captions as SubRip text (UTF-8).");
  }
  if (is("GET", "/store/assets/{item_id}/{name}")) {
    // Built without download(), because this reply documents two security headers in place of
    // `Content-Disposition`.
    Value r = Value::object();
    r["description"] = "The asset's bytes (the type is the one the catalog lists).";
    r["headers"]["Content-Security-Policy"] = header("`default-src 'none'; sandbox`.");
    r["headers"]["X-Content-Type-Options"] = header("`nosniff`.");
    r["content"] = binary_content({"image/png", "image/jpeg", "image/webp", "image/gif", "audio/mpeg", "audio/ogg", "audio/wav"});
    return r;
  }
  return std::nullopt;
}

// The pairs are a status and its response, in the order they are added. The branches exclude each
// other, so an operation gets the extras of one branch at most.
std::vector<std::pair<std::string, Value>> extra_responses(std::string_view method, std::string_view path) {
  const auto is = [&](std::string_view m, std::string_view p) { return method == m && path == p; };
  std::vector<std::pair<std::string, Value>> out;
  const auto add = [&](std::string status, Value response) { out.emplace_back(std::move(status), std::move(response)); };
  if (is("PUT", "/golive/destinations/{id}/quality")) {
    add("400", error_response("Invalid JSON, unknown field, invalid resolution/fps/bitrate, upscale above canvas, or VP9 codec."));
    add("404", error_response("Unknown destination id."));
    add("409", error_response("A live quality switch is already in progress for this destination."));
    add("415", error_response("Missing or non-JSON Content-Type header."));
    add("422", error_response("Over platform limit, custom quality locked (Direct/Twitch EB/Vertical Cut/host codec), exceeds PC "
                              "encode budget, OBS streaming mode requires restart, or live keyframe handover failed/cancelled."));
  } else if (is("GET", "/clips/{id}/file")) {
    Value partial = Value::object();
    partial["description"] = "The part of the clip the `Range` header asked for.";
    partial["headers"]["Content-Range"] = header("`bytes <first>-<last>/<size>`.");
    partial["headers"]["Accept-Ranges"] = header("`bytes`.");
    partial["content"] = binary_content(kClipTypes);
    add("206", std::move(partial));
    // Only a description and a header: no `content` is set, so the 416 is documented without a
    // body, unlike the errors made by error_response.
    Value refused = Value::object();
    refused["description"] = "The range is outside the file.";
    refused["headers"]["Content-Range"] = header("`bytes */<size>`.");
    add("416", std::move(refused));
    add("404", error_response(kClipGone));
  } else if (is("GET", "/clips/{id}/captions.srt")) {
    add("404", error_response(kClipGone));
  } else if (is("POST", "/accounts/{platform}/connect")) {
    add("400", error_response("`invalid`: not a platform with a sign-in."));
    add("422", error_response("`unavailable`: this build has no app (or relay) for the platform, or the platform couldn't "
                              "be reached or refused to start the sign-in."));
  } else if (is("POST", "/diagnostics/pending-report/send")) {
    add("404", error_response("`no_pending_report`: nothing is waiting to be sent."));
    add("409", error_response("A different report is waiting than the one shown (`created_ms` does not match): nothing was "
                              "sent; read the pending report again."));
  } else if (is("POST", "/store/install") || is("POST", "/store/update")) {
    // OpenAPI keys responses by status, so the different causes of one 409 have to share a single
    // description. The same goes for the other texts here that list several error codes.
    add("409", error_response("`store_needs_newer_app`: the item asks for a newer Corvalith (update Corvalith first); also "
                              "already installed (install) or up to date (update)."));
  } else if (is("PUT", "/designs/{id}")) {
    add("409", error_response("`design_changed`: the design changed since `base_updated_at` (reload it); `built_in` for a "
                              "built-in; `conflict` when the kind would change."));
  }
  return out;
}

}  // namespace corvalith::server::spec
