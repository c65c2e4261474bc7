/*
 * Ties the go-live request structs to their JSON forms and converts a quality body into the stored
 * quality. The handlers read their bodies through these forms, so a wrong or unknown member is
 * refused before a handler sees the struct.
 */
#include "server/routes/golive/golive_bodies.hpp"

#include "base/json/form.hpp"

namespace corvalith::server {

// Members marked as default may be left out and keep the struct's initial value, such as the main
// canvas. The key isn't marked, so a destination that needs none still has to send it, as an empty
// string.
CORVALITH_JSON_RECORD_FORM(GoLiveDestinationCreate, "GoLiveDestinationCreate", json::kDenyUnknown,
                           json::field("name", &GoLiveDestinationCreate::name),
                           json::field("url", &GoLiveDestinationCreate::url),
                           json::field("key", &GoLiveDestinationCreate::key),
                           json::field("canvas", &GoLiveDestinationCreate::canvas, json::kDefault),
                           json::field("brand", &GoLiveDestinationCreate::brand, json::kDefault))

CORVALITH_JSON_RECORD_FORM(OrderBody, "OrderBody", json::kDenyUnknown,
                           json::field("destinations", &OrderBody::destinations),
                           json::field("confirm_upload", &OrderBody::confirm_upload, json::kDefault),
                           json::field("confirm_last", &OrderBody::confirm_last, json::kDefault))

CORVALITH_JSON_RECORD_FORM(TestBody, "TestBody", json::kDenyUnknown, json::field("url", &TestBody::url),
                           json::field("key", &TestBody::key, json::kDefault))

CORVALITH_JSON_RECORD_FORM(AitumBody, "AitumBody", json::kDenyUnknown, json::field("ok", &AitumBody::ok))

CORVALITH_JSON_RECORD_FORM(SourceBody, "SourceBody", json::kDenyUnknown, json::field("source", &SourceBody::source))

CORVALITH_JSON_RECORD_FORM(CustomQualityBody, "CustomQuality", json::kDenyUnknown,
                           json::field("width", &CustomQualityBody::width),
                           json::field("height", &CustomQualityBody::height),
                           json::field("fps", &CustomQualityBody::fps), json::field("kbps", &CustomQualityBody::kbps),
                           json::field("codec", &CustomQualityBody::codec, json::kDefault))

CORVALITH_JSON_UNION_FORM(QualityBody, "QualityBody", json::tag("mode"), json::alt<golive::SameAsMain>("same_as_main"),
                          json::newtype_alt<CustomQualityBody>("custom"))

golive::DestinationQuality quality_of(const QualityBody& body) {
  // The body has its own custom type, so its members are copied one by one; a member added to it
  // has to be added here too. A codec that was left out stays unset. The other alternative carries
  // no numbers and becomes the main quality.
  if (const auto* c = std::get_if<CustomQualityBody>(&body)) {
    return golive::CustomQuality{c->width, c->height, c->fps, c->kbps, c->codec};
  }
  return golive::SameAsMain{};
}

}  // namespace corvalith::server
