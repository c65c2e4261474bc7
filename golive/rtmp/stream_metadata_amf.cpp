/*
 * Converts stream metadata to and from an AMF0 object, with one table of names and members serving
 * both directions for the numeric fields. Stereo and encoder have other types and are handled by
 * hand in each function.
 */
#include "golive/rtmp/stream_metadata_amf.hpp"

namespace corvalith::golive::rtmp {
namespace {

struct NumberField {
  const char* name;
  std::optional<double> StreamMetadata::*member;
};
// A numeric field added here is both read and written; the order is also the order of the written
// properties.
constexpr NumberField kNumbers[] = {
    {"width", &StreamMetadata::width},
    {"height", &StreamMetadata::height},
    {"videocodecid", &StreamMetadata::video_codec_id},
    {"framerate", &StreamMetadata::frame_rate},
    {"videodatarate", &StreamMetadata::video_data_rate},
    {"audiocodecid", &StreamMetadata::audio_codec_id},
    {"audiodatarate", &StreamMetadata::audio_data_rate},
    {"audiosamplerate", &StreamMetadata::audio_sample_rate},
    {"audiochannels", &StreamMetadata::audio_channels},
};

}  // namespace

StreamMetadata metadata_from_amf(const amf0::Object& object) {
  StreamMetadata m;
  for (const auto& f : kNumbers) {
    if (const auto* v = amf0::find(object, f.name)) m.*f.member = v->number();
  }
  // Only a real boolean counts: a number such as 1 leaves `stereo` unset.
  if (const auto* v = amf0::find(object, "stereo")) {
    if (const auto* b = std::get_if<bool>(&v->v)) m.stereo = *b;
  }
  if (const auto* v = amf0::find(object, "encoder")) {
    if (const auto* t = v->text()) m.encoder = *t;
  }
  return m;
}

amf0::Value metadata_to_amf(const StreamMetadata& m) {
  amf0::Object o;
  o.ecma_array = true;
  for (const auto& f : kNumbers) {
    // Unset fields are left out, while a value of 0 is still written.
    if (const auto& v = m.*f.member) o.properties.push_back({f.name, amf0::number(*v)});
  }
  if (m.stereo) o.properties.push_back({"stereo", amf0::Value{*m.stereo}});
  if (m.encoder) o.properties.push_back({"encoder", amf0::text(*m.encoder)});
  return amf0::Value{std::move(o)};
}

}  // namespace corvalith::golive::rtmp
