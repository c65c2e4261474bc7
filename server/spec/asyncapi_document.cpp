/*
 * Builds the AsyncAPI 3.0 description of the WebSocket streams as one JSON value. Two catalogues
 * list the frames of the live and the overlay channel, and pass each entry through the envelope
 * function for its kind, which wraps the data schema in the fields around it. The main builder
 * adds info, server, channels and operations, then copies in the component schemas that the frames
 * refer to. Frame names, scopes and summaries are written out here as text, not derived from the
 * code that sends the frames.
 */
#include "server/spec/asyncapi_document.hpp"

#include "base/version.hpp"
#include "server/spec/component_schemas.hpp"
#include "server/spec/schema_words.hpp"

namespace corvalith::server::spec {

namespace {

// Scope lists shared by several frames. They are text for the reader of the document; nothing here
// enforces them.
constexpr std::string_view kAllButSettings = "read_only, chat, alerts, studio_control, go_live";
constexpr std::string_view kChat = "read_only, chat";
constexpr std::string_view kStudio = "read_only, studio_control, go_live";

// For "object" this gives {"type":"object"}, which accepts an object with whatever members: used
// where the data isn't described further.
Value typed_only(std::string_view type) { return Schema().set("type", type).value(); }

// Allows several types for one value, as in {"type":["object","null"]}.
Value type_list(std::initializer_list<std::string_view> types) {
  Value list = Value::array();
  for (std::string_view t : types) list.push_back(t);
  return Schema().set("type", std::move(list)).value();
}

// Wraps a payload schema as a message. The schema is taken by value and moved out, so callers pass
// temporaries.
Value message(std::string_view summary, Schema payload) {
  Value m = Value::object();
  m["summary"] = summary;
  m["payload"] = std::move(payload).value();
  return m;
}

// Fixes the type field to one text, which is how a client tells the frames apart.
Value frame_type_schema(std::string_view frame_type) { return text().constant(frame_type).value(); }

// The frames of the live channel, keyed by frame type.
Value live_messages() {
  Value m = Value::object();
  const auto add = [&](std::string_view type, std::string_view summary, std::string_view scopes, Value data) {
    // The type serves as both key and fixed value of the type field, so the two can't differ.
    // Adding the same type twice would replace the first entry.
    m[std::string(type)] = live_message_schema(type, summary, scopes, std::move(data));
  };
  // Copied into each entry that uses it. The name hides the schema builder of the same name, which
  // is why builder calls in this function are written spec::object().
  const Value object = typed_only("object");
  add("hello", "Initial handshake with highest sequence number (`{ seq }`).", kAllButSettings,
      spec::object().prop("seq", integer()).value());
  add("resync", "Ring buffer gap notice (`{ missed }`); clients should re-fetch state over REST.", kAllButSettings,
      spec::object().prop("missed", integer()).value());
  add("status", "Connector and OBS health snapshots.", kAllButSettings,
      spec::object().prop("connectors", spec::object()).prop("viewers", spec::object().more(or_null("integer"))).value());
  add("queue", "Alert queue snapshot (active/paused/muted/pending count).", "read_only, alerts", object);
  // The scopes are free text, so an entry can say which kinds of event a scope covers, not just
  // name the scope.
  add("event", "Normalized stream event (follow, sub, gift_sub, tip, bits, raid, chat_message, etc.).",
      "read_only; chat (chat/mod kinds); alerts (stream events)",
      spec::object().prop("id", text()).prop("platform", text()).prop("kind", spec::object()).value());
  add("notice",
      "Engine status notice or panic warning (`account:*` notices suppressed for API keys); key `mic-link` says a live "
      "microphone disconnected or came back.",
      "read_only, alerts, studio_control, go_live (chat sees panic only)",
      spec::object().prop("level", text()).prop("message", text()).prop("key", or_null("string")).value());
  add("goals", "Updated stream goals array.", "read_only, alerts", typed_only("array"));
  add("links", "Updated \"My links\" and resolved overlay link state.", "read_only, alerts, settings", object);
  add("held", "Message/event held by safety filters (`{ event_id, reason }`).", kChat, object);
  add("held_resolved", "Held event released or dropped (`{ event_id, outcome }`).", kChat, object);
  add("panic", "Panic lockdown toggled (`{ on, plan }`).", kChat, object);
  add("chatter", "Updated tracked chatter metadata.", kChat, object);
  add("chat_highlight", "Pinned or cleared featured chat message.", kChat, object);
  add("poll", "Active poll progress or end state.", kChat, object);
  add("giveaway", "Active giveaway state, entry count, or winner.", kChat, object);
  add("tts_pending", "TTS queue items awaiting approval.", "read_only, chat, alerts", typed_only("array"));
  // Destinations, encode groups and budget are references, so their schemas, and those they refer
  // to in turn, must be in the list picked at the end of build_asyncapi_document.
  add("golive",
      "Multistream output state, per-destination resolved quality, encode groups/budget, and live bitrate telemetry.",
      "read_only, go_live, studio_control",
      spec::object()
          .prop("live", boolean())
          .prop("stats", spec::object())
          .prop("vertical_live", boolean())
          .prop("vertical_stats", spec::object())
          .prop("destinations", array(ref("DestinationView")))
          .prop("encode_groups", array(ref("EncodeGroupView")))
          .prop("encode_budget", ref("EncodeBudgetCheck"))
          .prop("cut_state", Schema(type_list({"object", "string", "null"})))
          .prop("ffmpeg", Schema(type_list({"object", "string", "null"})))
          .value());
  add("smart_mod", "Smart Moderation triage card.", kChat, object);
  add("update", "Application update check/download state.", "read_only, studio_control", object);
  add("account", "Corvalith cloud account sign-in transition (PC session only, never sent to API keys).",
      "session only (blocked for API keys)", object);
  add("brb", "OBS BRB scene state (`{ on, scene }`).", kStudio, object);
  add("obs_health", "OBS health snapshot: its load, frame rate, lost frames, bit rate and warnings (`ObsHealth`).",
      kStudio, object);
  add("live_alert", "Live stream encoder/audio/network alert banner.", kStudio, object);
  add("lane", "Live Moments lane items.", kStudio, object);
  add("marker", "New stream marker created.", kStudio, object);
  add("counter", "Updated bot counter (`{ name, value }`).", "read_only, chat, studio_control", object);
  add("show", "Show countdown and live rundown state (`{ show }`).", kStudio, object);
  // The whole data part is one reference, so this frame and the REST routes share a single schema.
  add("auto_config",
      "Encoder auto-config progress and result: the same `AutoConfigView` the `/studio/engine/auto-config` routes return. "
      "Sent on connect only while a run is not idle.",
      "PC session and the owner's remote only; never sent to API keys", ref("AutoConfigView").value());
  // Listed among the live frames, though its scope text limits it to the overlay channel;
  // overlay_messages has its own entry for the same type.
  add("snapshot", "Overlay reconnect full state snapshot.", "overlay channel only", object);
  return m;
}

// Both directions of the overlay socket in one map: first what the server sends, then what the
// page sends.
Value overlay_messages() {
  Value m = Value::object();
  const auto out = [&](std::string_view type, std::string_view summary, Value data) {
    m[std::string(type)] = overlay_message_schema(type, summary, std::move(data));
  };
  // Hides the builder as in live_messages, so spec::object() is needed here too.
  const Value object = typed_only("object");
  out("snapshot", "Initial full overlay config + widget state on connect.", object);
  out("config", "Updated overlay config.", object);
  out("state",
      "Updated widget/goal/poll/giveaway/credits/viewers/channel_totals state (`channel_totals` as `GET /channel-totals` "
      "`totals`, for overlays with a counter).",
      object);
  out("event", "Public chat/event card frame.", object);
  out("alert", "Show alert visual & sound frame.", object);
  out("alert_hide", "Dismiss active alert frame (`{ alert_id }`).", object);
  out("tts", "Play synthesized TTS audio in overlay.", object);
  out("tts_stop", "Stop active overlay TTS playback and clear queued lines (optionally scoped to `ids`).",
      spec::object().prop("ids", array(text())).value());
  out("music", "Visualizer spectrum levels & track info.", object);
  out("delete_message", "Remove moderated chat message from overlay chatbox.", object);
  out("delete_user", "Remove all messages from a timed-out/banned user.", object);
  out("clear_chat", "Clear overlay chatbox history.", object);
  out("revoked", "Overlay token was rotated or deleted; client should stop reconnecting.", object);
  const auto in = [&](std::string_view type, std::string_view summary, Value data) {
    // The prefix is only in the key: "hello" is stored as inbound_hello, while the type field on
    // the wire stays "hello". It keeps a page's frame from replacing a server frame of the same
    // type.
    m["inbound_" + std::string(type)] = inbound_message_schema(type, summary, std::move(data));
  };
  // since_seq may be null or absent, as it isn't marked as required: a page connecting for the
  // first time has nothing to resume from.
  in("hello", "Client -> server on connect: where to resume from (`{ since_seq }`).",
     spec::object().prop("since_seq", or_null("integer")).value());
  // The alert id and the phase are both required, and the phase must be one of the three texts.
  in("ack", "Client -> server alert playback acknowledgment: `{ type: 'ack', data: { alert_id, phase } }`.",
     spec::object()
         .prop("alert_id", text())
         .prop("phase", text().one_of_texts({"started", "finished", "failed"}))
         .req({"alert_id", "phase"})
         .value());
  in("visibility", "Client -> server browser source visibility telemetry: `{ type: 'visibility', data: { visible } }`.",
     spec::object().prop("visible", boolean()).req({"visible"}).value());
  return m;
}

// The action is told from the client's side: "receive" for frames the server sends, "send" for the
// page's acknowledgement.
Value operation(std::string_view action, std::string_view channel, std::string_view summary) {
  Value o = Value::object();
  o["action"] = action;
  // For "live" the reference is #/channels/live. The name must be a key under channels in the main
  // builder; nothing here checks that.
  o["channel"]["$ref"] = "#/channels/" + std::string(channel);
  o["summary"] = summary;
  return o;
}

}  // namespace

// Envelope of a live frame. seq may be null and isn't required, unlike in an overlay frame, so a
// client must cope with live frames that carry no number.
Value live_message_schema(std::string_view frame_type, std::string_view summary, std::string_view scopes,
                          Value data_schema) {
  Value m = message(summary, object()
                                 .req({"v", "type", "data"})
                                 .prop("v", integer().constant(1))
                                 .prop("type", Schema(frame_type_schema(frame_type)))
                                 .prop("seq", or_null("integer"))
                                 .prop("data", Schema(std::move(data_schema))));
  // Sits on the message beside the payload, not inside the schema, so it doesn't affect validation
  // of a frame. The x- prefix marks it as an extension to AsyncAPI.
  m["x-corvalith-scopes"] = scopes;
  return m;
}

// Envelope of a frame sent to an overlay page. Here seq is required and must be an integer.
Value overlay_message_schema(std::string_view frame_type, std::string_view summary, Value data_schema) {
  return message(summary, object()
                              .req({"v", "seq", "type", "data"})
                              .prop("v", integer().constant(1))
                              .prop("seq", integer())
                              .prop("type", Schema(frame_type_schema(frame_type)))
                              .prop("data", Schema(std::move(data_schema))));
}

// Envelope of a frame sent by the page: just type and data, with neither version nor sequence
// number.
Value inbound_message_schema(std::string_view frame_type, std::string_view summary, Value data_schema) {
  return message(summary, object()
                              .req({"type", "data"})
                              .prop("type", Schema(frame_type_schema(frame_type)))
                              .prop("data", Schema(std::move(data_schema))));
}

// Builds the whole document anew at each call; the caller in api_documents.cpp keeps the text.
// Indexing a missing key creates it, so nested members need no setup.
Value build_asyncapi_document() {
  Value doc = Value::object();
  doc["asyncapi"] = "3.0.0";
  doc["info"]["title"] = "Corvalith Live & Overlay WebSocket API";
  doc["info"]["version"] = base::version();
  // AsyncAPI 3.0's info has no summary member: the summary opens the description.
  doc["info"]["description"] =
      "Real-time event, queue, status, studio telemetry, and browser-source overlay streams.\n\n"
      "Clients authenticate on `/api/v1/live` using `Authorization: Bearer qx_key_...` (recommended), `?key=...`, or "
      "`?session=...`. Reconnecting with `?since=<seq>` replays buffered frames in order. Overlay browser sources connect "
      "to `/o/{token}/ws`.";
  // Fixed text: it doesn't follow the port a server really took, for example when it was started
  // with port 0.
  doc["servers"]["local"]["host"] = "127.0.0.1:47820";
  doc["servers"]["local"]["protocol"] = "ws";
  doc["servers"]["local"]["description"] = "Corvalith local WebSocket server (loopback default)";

  // A reference into doc, to be filled before the next channel is added.
  Value& live = doc["channels"]["live"];
  live["address"] = "/api/v1/live";
  live["description"] =
      "Live multiplexed dashboard & API integration stream with sequence replay (`?since=seq`). API keys receive only "
      "frame types allowed by their scopes and never receive `account` frames.";
  Value& ws = live["bindings"]["ws"];
  ws["bindingVersion"] = "0.1.0";
  ws["method"] = "GET";
  // The query is described as an object schema with three optional members: none is marked as
  // required, since a client may sign in by header instead.
  ws["query"] =
      object()
          .desc("Handshake query. Send `key` (an API key) or `session`; `since` resumes a dropped connection.")
          .prop("since", integer().min(0).desc("Optional last processed `seq` for lossless reconnect replay."))
          .prop("key", text().desc("API key when header auth isn't available (prefer `Authorization: Bearer qx_key_...`). "
                                   "Only on a connection from this machine, unless the owner allowed API keys over LAN."))
          .prop("session", text().desc("Browser session token."))
          .value();
  ws["headers"] = object().prop("Authorization", text().desc("`Bearer qx_key_...` (recommended).")).value();
  // Set once the work through ws is finished, as this adds a new member to the object that ws
  // points into.
  live["messages"] = live_messages();

  // live and ws aren't used after this line, so adding a sibling channel can't disturb them.
  Value& overlay = doc["channels"]["overlay"];
  overlay["address"] = "/o/{token}/ws";
  overlay["description"] =
      "Overlay browser-source WebSocket carrying widget snapshots, alerts, music visualizer frames, and display acks.";
  // The key must match the {token} placeholder in the address above.
  overlay["parameters"]["token"]["description"] = "Opaque overlay URL token.";
  overlay["messages"] = overlay_messages();

  doc["operations"]["receiveLiveFrames"] =
      operation("receive", "live", "Subscribe to real-time filtered stream events and state updates over `/api/v1/live`.");
  doc["operations"]["receiveOverlayFrames"] =
      operation("receive", "overlay", "Receive overlay alert and widget render frames on `/o/{token}/ws`.");
  doc["operations"]["sendOverlayAck"] =
      operation("send", "overlay", "Report alert start/finish acknowledgement from overlay page.");

  // Only the schemas the messages refer to, so every reference resolves here.
  const Value all = build_component_schemas();
  Value picked = Value::object();
  // Holds the names used by ref() in the catalogues and also the schemas needed inside those. A
  // new reference in a frame needs its name added here, with whatever that schema refers to.
  for (const char* name : {"AutoConfigView", "AutoConfigCandidate", "AutoConfigRecommendation", "AutoConfigUploadCheck",
                           "AutoConfigAppliedSummary", "DestinationQuality", "ResolvedQuality", "EncodeGroupView",
                           "EncodeBudgetCheck", "DestinationView"}) {
    // The full set is const, so looking up a missing key can't create it; hence the check first. A
    // name that isn't found is left out without an error.
    if (all.is_object() && all.contains(name)) picked[name] = all[name];
  }
  doc["components"]["schemas"] = std::move(picked);
  return doc;
}

}  // namespace corvalith::server::spec
