/*
 * Describes the obs-websocket remote control's JSON for the API document: the state that is read,
 * the change that is sent and the answer holding a new password. Each schema is written as one
 * chain and stored by name in a SchemaMap that the caller receives by value, so calls share no
 * state.
 */
#include "server/spec/schema_groups.hpp"

namespace corvalith::server::spec {

SchemaMap remote_control_schemas() {
  SchemaMap m;
  // `password` is the one member left out of the required list, since it comes only with a new
  // password. `error` is required yet may be null, so the key must be there either way.
  m.add("RemoteControlStatus",
        object()
            .desc("The obs-websocket server: its settings, whether it listens, and why not.")
            .prop("enabled", boolean().desc("The server is to listen."))
            .prop("port", integer().desc("Its TCP port (4455 unless changed)."))
            .prop("lan", boolean().desc("Reachable from other devices of the network, not only this computer."))
            .prop("has_password", boolean().desc("A password has been made; it is never shown again."))
            .prop("clients", integer().desc("Control tools signed in now."))
            .prop("listening", boolean())
            .prop("error", or_null("string").desc("Why it doesn't listen, for the user."))
            .prop("password", text().desc("Only in the answer that made a new password: the one time it is shown."))
            .req({"enabled", "port", "lan", "has_password", "clients", "listening", "error"}));
  // No member is required, so an empty object is valid and changes nothing. The types don't admit
  // null: leaving a member out is the way to keep its value.
  m.add("RemoteControlPatch", object()
                                  .desc("What to change; a member left out keeps its value.")
                                  .prop("enabled", boolean())
                                  .prop("port", integer().desc("1024 to 65535."))
                                  .prop("lan", boolean()));
  m.add("RemoteControlPassword",
        object().desc("The new password, shown this once.").prop("password", text()).req({"password"}));
  return m;
}

}  // namespace corvalith::server::spec
