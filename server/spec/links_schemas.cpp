/*
 * Builds the schemas for a creator's links as saved, resolved and answered, and for stream labels.
 * with_link_sites adds the same site members to all three link schemas, so they can't drift apart.
 */
#include "server/spec/schema_groups.hpp"

#include <array>

namespace corvalith::server::spec {

namespace {

// The size is fixed: a tenth name without raising 9 fails to compile, while removing one without
// lowering it leaves an empty name that the loop below would add as a member.
constexpr std::array<std::string_view, 9> kLinkSites = {"twitch",    "youtube", "kick",   "facebook", "discord",
                                                        "instagram", "x",       "tiktok", "website"};

Schema link_field() { return or_null("string").max_len(120); }

// Takes the schema by value and hands it back, so callers can go on chaining. ResolvedLinks passes
// false and gets no schedule_text.
Schema with_link_sites(Schema s, bool schedule_text) {
  for (std::string_view site : kLinkSites) s = std::move(s).prop(site, link_field());
  if (schedule_text) s = std::move(s).prop("schedule_text", link_field());
  return s;
}

}  // namespace

SchemaMap links_schemas() {
  SchemaMap m;
  m.add("CustomLink", object().prop("label", text().max_len(40)).prop("value", text().max_len(120)).req({"label", "value"}));
  m.add("CreatorLinks",
        with_link_sites(object().desc("Creator \"My links\" configuration. On PUT /api/v1/links, omitted fields and unknown "
                                      "future keys are preserved; an explicit empty string or null clears a string field, "
                                      "and [] or null clears custom."),
                        true)
            .prop("custom", nullable_array(ref("CustomLink")).max_items(6)));
  // Only custom and socials are required; a site may be missing or null.
  m.add("ResolvedLinks", with_link_sites(object(), false)
                             .prop("custom", array(ref("CustomLink")))
                             .prop("socials", array(text()))
                             .prop("channel_name", or_null("string"))
                             .prop("next_stream", or_null("string"))
                             .prop("next_stream_at", or_null("integer"))
                             .req({"custom", "socials"}));
  m.add("LinksResponse", with_link_sites(object(), true)
                             .prop("custom", array(ref("CustomLink")).max_items(6))
                             .prop("resolved", ref("ResolvedLinks"))
                             .req({"custom", "resolved"}));
  // Keys are free but values must be text, so a count goes out as "12", not 12.
  m.add("LabelsMap", object()
                         .desc("Evaluated stream label display strings keyed by LabelSource snake_case name.")
                         .more(text()));
  return m;
}

}  // namespace corvalith::server::spec
