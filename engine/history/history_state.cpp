/*
 * Describes how the history state is written as JSON and read back. The set of chatters has a
 * codec written by hand that treats it as a plain array of names, while the records and the upload
 * union are declared as lists of fields and alternatives from which the form macros work.
 */
#include "engine/history/history_state.hpp"

#include "base/json/tuple.hpp"
#include "base/json/form.hpp"

namespace corvalith::json {

Status Codec<engine::history::ChatterSet>::read(Deserializer& de, engine::history::ChatterSet& out) {
  std::vector<std::string> names;
  // Read into a local list first, so a failure returns with `out` untouched; on success the old
  // names are replaced, not added to.
  if (auto s = Codec<std::vector<std::string>>::read(de, names); !s) return s;
  // The move iterators let the strings be moved over instead of copied; `names` is not used again.
  out.names = {std::make_move_iterator(names.begin()), std::make_move_iterator(names.end())};
  return {};
}

// Names go out in the container's own order, and an empty set becomes an empty array.
void Codec<engine::history::ChatterSet>::write(Serializer& s, const engine::history::ChatterSet& v) {
  s.begin_array();
  for (const auto& name : v.names) s.write_string(name);
  s.end_array();
}

}  // namespace corvalith::json

namespace corvalith::engine::history {

using json::field;

// The quoted text is the JSON key and the pointer is the member behind it. A member can be renamed
// freely, but a changed key no longer matches JSON written under the old one.
CORVALITH_JSON_RECORD_FORM(Track, "Track", json::kAllDefault, field("key", &Track::key),
                           field("started_at", &Track::started_at), field("title", &Track::title),
                           field("category", &Track::category), field("viewers", &Track::viewers),
                           field("peak_viewers", &Track::peak_viewers), field("viewer_sum", &Track::viewer_sum),
                           field("viewer_readings", &Track::viewer_readings), field("chat_lines", &Track::chat_lines),
                           field("chatters", &Track::chatters), field("new_chatters", &Track::new_chatters),
                           field("follows", &Track::follows), field("subs", &Track::subs),
                           field("tips", &Track::tips), field("platform_value", &Track::platform_value),
                           field("last_sample_at", &Track::last_sample_at), field("last_seen", &Track::last_seen))

namespace upload {

CORVALITH_JSON_RECORD_FORM(Stream, "Stream", field("body", &Stream::body))
CORVALITH_JSON_RECORD_FORM(Samples, "Samples", field("platform", &Samples::platform), field("key", &Samples::key),
                           field("samples", &Samples::samples))

}  // namespace upload

// The "type" member picks the alternative: "stream" stands for upload::Stream and "samples" for
// upload::Samples. A further kind of upload needs its own form and a tag text not used here yet.
CORVALITH_JSON_UNION_FORM(Upload, "Upload", json::tag("type"), json::alt<upload::Stream>("stream"),
                          json::alt<upload::Samples>("samples"))

CORVALITH_JSON_RECORD_FORM(Saved, "Saved", json::kAllDefault, field("tracks", &Saved::tracks),
                           field("queue", &Saved::queue))

}  // namespace corvalith::engine::history
