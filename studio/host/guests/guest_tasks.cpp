/*
 * Admits, lists and removes remote guests, all through the state's list of guest links. An
 * admission first drops closed calls and checks the limit, then picks a source name, writes the
 * source into the stage's document, saves the collection, and only then changes the links. Each
 * link owns its guest's connection, so erasing a link is how a call ends here. The sources live in
 * the document apart from the links and outlast them, which lets a returning guest take up an
 * earlier source.
 */
#include "studio/host/guests/guest_tasks.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "studio/document/document_reading.hpp"
#include "studio/document/lookups.hpp"
#include "studio/edits/edit_frame.hpp"
#include "studio/edits/item_actions.hpp"
#include "studio/edits/source_edits.hpp"
#include "studio/lifecycle/studio_saves.hpp"
#include "studio/lifecycle/studio_texts.hpp"

namespace corvalith::studio {

namespace {

constexpr std::string_view kGuestKind = "ffmpeg_source";

// Dropping a link ends its call: each erase waits for that guest's receiving thread.
void prune(std::vector<GuestLink>& links) {
  // A link without flags can't report a closed call, so it stays until it is removed or replaced.
  std::erase_if(links, [](const GuestLink& l) { return l.flags && l.flags->closed.load(); });
}

// "Guest: Ann", else "Guest: Ann 2", "Guest: Ann 3", … while an active guest holds it.
std::string guest_source_name(const std::vector<GuestLink>& links, std::string_view name) {
  // One reading of the clock for the whole search, so every link is judged at the same moment.
  const auto now = std::chrono::steady_clock::now();
  const auto held = [&](const std::string& source) {
    return std::any_of(links.begin(), links.end(),
                       [&](const GuestLink& l) { return l.source == source && guest_link_active(l, now); });
  };
  std::string source = fmt::format("Guest: {}", name);
  // With "Guest: Ann" and "Guest: Ann 2" both active, the loop stops at "Guest: Ann 3". It always
  // ends, because the caller has fewer than 8 links and each holds one name.
  for (unsigned k = 2; held(source); ++k) source = fmt::format("Guest: {} {}", name, k);
  return source;
}

// A returning guest's source takes the new call's settings; a new guest's source is
// added to the scene on air, hidden.
StageResult<void> place_guest_source(Stage& stage, const std::string& source, const json::Value& settings) {
  bool known = false;
  {
    // Only the bool leaves this block: the found pointer looks into the document, and the read
    // ends before the edits below change that document.
    auto doc = stage.document.read();
    if (!doc) return std::unexpected(doc.error());
    const json::Value* found = find_source_in(**doc, source);
    // A scene or group with this name isn't taken for a guest's source, so its settings are not
    // overwritten.
    known = found != nullptr && !is_scene_or_group(*found);
  }
  if (known) {
    // Replaces the settings as a whole and adds or hides no item, so this path leaves the source's
    // visibility to the streamer.
    return edit_named_source(stage, source, [&](json::Value& s) { s["settings"] = settings; });
  }
  auto added = add_source_to_scene(stage, program_scene(stage), kGuestKind, source, settings, false);
  if (!added) return std::unexpected(std::move(added.error()));
  return edit_scene_item(stage, program_scene(stage), added->item.id, ItemAction::Hide);
}

}  // namespace

json::Value guest_source_settings(const std::filesystem::path& sdp_file) {
  // FFmpeg opens the SDP file, which in turn opens RTP over UDP, so all three protocols must be on
  // the whitelist. The analyzeduration is in microseconds: 1000000 is one second. Not closing or
  // restarting with visibility keeps the call's media running while the source is hidden.
  return json::Value{{"is_local_file", false},
                     {"input", sdp_file.string()},
                     {"input_format", "sdp"},
                     {"ffmpeg_options",
                      "protocol_whitelist=file,udp,rtp reorder_queue_size=64 fflags=nobuffer analyzeduration=1000000"},
                     {"buffering_mb", 0},
                     {"restart_on_activate", false},
                     {"close_when_inactive", false},
                     {"hw_decode", true},
                     {"clear_on_media_end", false},
                     {"reconnect_delay_sec", 1}};
}

std::expected<std::string, std::string> answer_guest_offer(StudioState& state, GuestOffer offer) {
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  // Before the limit check, so that calls already closed give up their places.
  prune(state.guest_links);
  // Silent guests whose call isn't closed still count here.
  if (state.guest_links.size() >= kGuestLimit) {
    return std::unexpected(
        fmt::format("The Studio has {} guests already. Ask the streamer to hang up on one first.", kGuestLimit));
  }
  const auto source = guest_source_name(state.guest_links, offer.name);
  // Placed before any link changes, so a failure leaves the list as it was after the pruning.
  if (auto placed = place_guest_source(*state.stage, source, guest_source_settings(offer.sdp_file)); !placed) {
    return std::unexpected(to_text(placed.error()));
  }
  if (state.collection_path) save_studio_files(state.fresh_collection, *state.stage, *state.collection_path);
  // A silent guest's link gives the source name up to the one who joined now.
  std::erase_if(state.guest_links, [&](const GuestLink& l) { return l.source == source; });
  // Must follow the erase above, which matches by source and would remove this link too. Appending
  // keeps the list in admission order.
  state.guest_links.push_back(GuestLink{.name = std::move(offer.name),
                                        .source = source,
                                        .connection = std::move(offer.connection),
                                        .joined_at = offer.joined_at,
                                        .flags = std::move(offer.flags)});
  return std::move(offer.answer);
}

// Listing also prunes, so it changes the state and can wait for the receiving thread of a closed
// call.
json::Value guests_task(StudioState& state) {
  prune(state.guest_links);
  auto list = json::Value::array();
  for (const auto& l : state.guest_links) {
    // Reads one flag through a pointer to member; a link without flags shows false for all three.
    const auto flag = [&](const std::atomic<bool> GuestFlags::*f) { return l.flags && (*l.flags.*f).load(); };
    list.push_back(json::Value{{"audio", flag(&GuestFlags::audio)},
                               {"connected", flag(&GuestFlags::connected)},
                               {"name", l.name},
                               {"source", l.source},
                               {"video", flag(&GuestFlags::video)}});
  }
  return list;
}

std::expected<void, std::string> remove_guest(StudioState& state, std::string_view key) {
  auto& links = state.guest_links;
  const auto by_source = [&](const GuestLink& l) { return l.source == key; };
  const auto by_name = [&](const GuestLink& l) { return l.name == key; };
  // A source name picks one guest, while a guest name can be shared: with three Anns, "Guest: Ann
  // 2" hangs up on one and "Ann" on all three.
  if (std::any_of(links.begin(), links.end(), by_source)) {
    std::erase_if(links, by_source);
  } else if (std::any_of(links.begin(), links.end(), by_name)) {
    std::erase_if(links, by_name);
  } else {
    return std::unexpected(std::string(key) + " isn't here.");
  }
  return {};
}

}  // namespace corvalith::studio
