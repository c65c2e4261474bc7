/*
 * Builds a map with one entry, the body that starts or stops the stream: `on` must be sent, while
 * `discard_delay` may be left out even when stopping.
 */
#include "server/spec/schema_groups.hpp"

namespace corvalith::server::spec {

SchemaMap studio_streaming_schemas() {
  SchemaMap m;
  m.add("StreamBody", object()
                          .desc("Start or stop the Studio's stream.")
                          .prop("on", boolean().desc("true: start streaming; false: stop."))
                          .prop("discard_delay",
                                boolean().desc("Stopping only: drop the seconds a stream delay still holds."))
                          .req({"on"}));
  return m;
}

}  // namespace corvalith::server::spec
