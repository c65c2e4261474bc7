/*
 * Pins down the quality menu: first its building blocks (frame rates, codecs, ladder, ids, labels,
 * recommendation), then whole menus from build_quality_options(), and last the choice of stream
 * source and the JSON form. The menu tests start from facts(), which turns a list of destinations
 * into the state the engine would copy out and plans its encodes. A test then changes single
 * fields before it builds the menu. The plan is a snapshot, so a test that changes the budget
 * calls plan_encode_groups() again to have it counted.
 */
#include "golive/plan/quality_options.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "golive/direct/direct_target.hpp"

namespace corvalith::golive {
namespace {

using C = VideoCodec;
using K = DestinationKind;

// The output is as large and as fast as the canvas, so no scaling is in play before the limits
// act. Fields left out keep their defaults; the test without destinations expects these to include
// H.264 and 160 kbps audio.
CanvasProfile profile(std::uint32_t w, std::uint32_t h, std::uint32_t fps, std::uint32_t kbps) {
  return {.canvas_width = w, .canvas_height = h, .canvas_fps = fps,
          .quality = {.width = w, .height = h, .fps = fps, .kbps = kbps}};
}

// Quality, canvas, light and enhanced keep their defaults. A test sets them on the result before
// handing it to facts(), which copies them into the plan rows.
DestinationConfig destination(std::string id, K kind, std::optional<std::string> url = std::nullopt) {
  return {.id = std::move(id), .kind = kind, .url = std::move(url), .enabled = true};
}

// The facts as the engine copies them, with every destination able to start.
QualityOptionsFacts facts(std::vector<DestinationConfig> destinations, CanvasProfile main = profile(1920, 1080, 60, 8000)) {
  // hevc_allowed, outputs_running and hub_live stay off, and enabled, resolved, running and
  // senders stay empty, so a test that depends on one of them sets it itself.
  QualityOptionsFacts f;
  f.config.destinations = std::move(destinations);
  f.input.main_profile = main;
  for (const auto& d : f.config.destinations) {
    // The transport comes from the URL alone: a K::Custom destination becomes a direct server by
    // its address, and one without a URL has no transport.
    f.input.destinations.push_back({.id = d.id,
                                    .platform_label = d.id,
                                    .brand = d.brand,
                                    .quality = d.quality,
                                    .vertical = d.canvas == DestinationCanvas::Vertical,
                                    .enabled_now = d.enabled,
                                    .can_start = true,
                                    .light = d.light,
                                    .enhanced = d.enhanced,
                                    .kind = d.kind,
                                    .transport = d.url ? direct_kind_of(*d.url) : std::nullopt});
  }
  // Planned last, because it reads the profile and the rows filled in above.
  f.plan = plan_encode_groups(f.input);
  return f;
}

std::vector<std::string> ids(const DestinationQualityOptions& d) {
  std::vector<std::string> out;
  for (const auto& o : d.options) out.push_back(o.id);
  return out;
}

// Returns a reference into d, so the response that d belongs to has to stay in a local for as long
// as the row is used.
const QualityOption& option(const DestinationQualityOptions& d, std::string_view id) {
  const auto it = std::ranges::find(d.options, id, &QualityOption::id);
  EXPECT_NE(it, d.options.end()) << id;
  return *it;
}

// A rate counts when it divides the canvas's and stays under the cap. 120 fps capped at 60 gives
// 60, 30, 24 and 15, since 120 is 2, 4, 5 and 8 times these; 144 gives 48 and 24, as 60, 30 and 15
// do not divide it. At 7 fps no standard rate fits, and the canvas's own is left as the single
// choice.
TEST(QualityOptionsTest, FrameRateChoicesDivideTheCanvasRateUnderTheCap) {
  auto capped = platform_stream_limits(K::Kick, std::nullopt, false);  // at most 60 fps
  auto instagram = platform_stream_limits(K::Custom, "instagram", false);  // at most 30 fps
  const struct {
    std::uint32_t fps;
    std::optional<PlatformLimits> limits;
    std::vector<std::uint32_t> want;
  } cases[] = {
      {60, std::nullopt, {60, 30, 15}}, {50, std::nullopt, {50, 25}}, {30, capped, {30, 15}},
      {60, instagram, {30, 15}},       {120, capped, {60, 30, 24, 15}},  {7, std::nullopt, {7}},
      {144, capped, {48, 24}},
  };
  for (const auto& c : cases) EXPECT_EQ(offered_fps_choices(c.fps, c.limits), c.want) << c.fps;
}

TEST(QualityOptionsTest, CodecsFollowThePermissionAndThePlatform) {
  // A platform whose list shares nothing with H.264 and HEVC: the narrowing leaves no codec, and
  // H.264 stands in.
  PlatformLimits av1_only;
  av1_only.codecs = {C::Av1};
  const struct {
    bool hevc;
    std::optional<PlatformLimits> limits;
    std::vector<C> want;
  } cases[] = {
      {false, std::nullopt, {C::H264}},
      {true, std::nullopt, {C::H264, C::Hevc}},
      {true, platform_stream_limits(K::Twitch, std::nullopt, false), {C::H264}},
      {true, platform_stream_limits(K::Youtube, std::nullopt, false), {C::H264, C::Hevc}},
      {true, av1_only, {C::H264}},
  };
  for (const auto& c : cases) EXPECT_EQ(offered_codecs(c.hevc, c.limits), c.want);
}

TEST(QualityOptionsTest, LadderAt60FpsWithoutLimits) {
  // The ladder does not stop at the canvas: a 1080p canvas still gets 2160p and 1440p steps here,
  // and the menu leaves them out. Of the rates passed in, 15 fps makes no step; the sizes above
  // 1080p come at 60 only and 480p at 30 only.
  const auto ladder = quality_ladder(K::Custom, false, profile(1920, 1080, 60, 8000), {60, 30, 15}, C::H264,
                                     std::nullopt, false);
  std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>> got;
  for (const auto& c : ladder) {
    got.emplace_back(c.width, c.height, c.fps, c.kbps);
    EXPECT_EQ(c.codec, C::H264);
  }
  EXPECT_EQ(got, (decltype(got){{3840, 2160, 60, 25000},
                                {2560, 1440, 60, 14000},
                                {1920, 1080, 60, 9000},
                                {1920, 1080, 30, 6000},
                                {1280, 720, 60, 4500},
                                {1280, 720, 30, 3000},
                                {852, 480, 30, 1500}}));
}

TEST(QualityOptionsTest, BitratesByPlatformThenCappedAndNeverBelow500) {
  EXPECT_EQ(ladder_kbps(K::Twitch, 1920, 1080, 60), 6000U);
  EXPECT_EQ(ladder_kbps(K::Kick, 1920, 1080, 60), 8000U);
  EXPECT_EQ(ladder_kbps(K::Youtube, 1920, 1080, 60), 9000U);
  EXPECT_EQ(ladder_kbps(K::Twitch, 1920, 1080, 30), 4500U);
  EXPECT_EQ(ladder_kbps(K::Kick, 1920, 1080, 30), 6000U);
  EXPECT_EQ(ladder_kbps(K::Youtube, 2560, 1440, 60), 18000U);
  EXPECT_EQ(ladder_kbps(K::Kick, 1440, 2560, 30), 14000U) << "the short side decides";

  const auto twitch = platform_stream_limits(K::Twitch, std::nullopt, false);
  const auto base = profile(2560, 1440, 60, 8000);
  // With 60 as the one rate, the large sizes give a single step each, 2160p first, so index 1 is
  // 1440p.
  const auto capped = quality_ladder(K::Twitch, false, base, {60}, C::H264, twitch, false);
  ASSERT_GE(capped.size(), 2U);
  EXPECT_EQ(capped[1].kbps, 6000U) << "1440p: 14,000 by the table, 6,000 by Twitch's cap";
  const auto ignored = quality_ladder(K::Twitch, false, base, {60}, C::H264, twitch, true);
  EXPECT_EQ(ignored[1].kbps, 14000U) << "ignoring the limits keeps the table";

  // The floor is applied after the cap: a platform that takes 300 kbps still gets steps of 500.
  PlatformLimits tiny;
  tiny.max_kbps = 300;
  for (const auto& c : quality_ladder(K::Custom, false, base, {60}, C::H264, tiny, false)) EXPECT_EQ(c.kbps, 500U);
}

// The short form "1080p" needs the main canvas and a 16:9 size; 1920x1200 and vertical pictures
// write out both sides. With several codecs the id names H.264 too, which keeps two rows of one
// size and bitrate apart, while the label names only HEVC. An empty label in the table is not
// checked.
TEST(QualityOptionsTest, IdsLabelsAndBitrateTexts) {
  const struct {
    QualityOptionResolved q;
    bool main;
    bool several;
    std::string id;
    std::string label;
  } cases[] = {
      {{1920, 1080, 60, 6000, C::H264}, true, false, "1080p60_6000", "1080p60 · 6 Mbps"},
      {{1080, 1920, 30, 4500, C::H264}, false, false, "1080x1920p30_4500", "1080×1920@30 · 4.5 Mbps"},
      {{1920, 1080, 60, 6000, C::Hevc}, true, true, "1080p60_6000_hevc", "1080p60 · 6 Mbps · HEVC"},
      {{1920, 1080, 60, 6000, C::H264}, true, true, "1080p60_6000_h264", "1080p60 · 6 Mbps"},
      {{1920, 1200, 60, 9000, C::H264}, true, false, "1920x1200p60_9000", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quality_option_id(c.q, c.main, c.several), c.id);
    if (!c.label.empty()) {
      EXPECT_EQ(quality_option_label(c.q, c.several), c.label) << c.id;
    }
  }
  // 12.5 and 13.5 are both ties and go opposite ways, to 12 and to 14, which tells rounding to
  // even from rounding half up.
  EXPECT_EQ(option_bitrate_text(12500), "12 Mbps") << "a tie goes to the even figure";
  EXPECT_EQ(option_bitrate_text(13500), "14 Mbps");
  EXPECT_EQ(option_bitrate_text(14000), "14 Mbps");
}

TEST(QualityOptionsTest, RecommendedQualityFitsThePlatformsRecommendation) {
  // The canvas is 1440p60, above the recommendation, so the size has to come down while the rate
  // can stay.
  const auto twitch = platform_stream_limits(K::Twitch, std::nullopt, false);  // 1080p60
  const auto rec = recommended_quality(K::Twitch, profile(2560, 1440, 60, 8000), 2560, 1440, {60, 30, 15}, twitch,
                                       false);
  EXPECT_EQ(std::tie(rec.width, rec.height, rec.fps, rec.kbps), std::tuple(1920U, 1080U, 60U, 6000U));
  PlatformLimits slow;  // recommends 24 fps on a 50 fps canvas: the nearest rate that divides it lies below
  slow.recommended_fps = 24;
  slow.max_kbps = 60000;
  // 25 fps is among the choices but lies above 24. The divisors of 50 below that are 10, 5, 2 and
  // 1, so 10 wins although it is not in the list passed in. With the limits ignored the 24 has no
  // effect and the canvas's 50 stays.
  const auto odd = recommended_quality(K::Custom, profile(1280, 720, 50, 3000), 1280, 720, {50, 25}, slow, false);
  EXPECT_EQ(odd.fps, 10U);
  EXPECT_EQ(recommended_quality(K::Custom, profile(1280, 720, 50, 3000), 1280, 720, {50, 25}, slow, true).fps, 50U);
}

TEST(QualityOptionsTest, NoDestinationsStillTellTheMainEncodeAndBudget) {
  auto f = facts({});
  f.input.budget = {.max_sessions = 2, .source = BudgetSource::HwDefault};
  // facts() planned before the budget was set, so the plan is made again with it.
  f.plan = plan_encode_groups(f.input);
  const auto out = build_quality_options(f);
  EXPECT_TRUE(out.destinations.empty());
  EXPECT_EQ(out.main, (QualityCanvasSummary{1920, 1080, 60, 8000, C::H264, 160}));
  EXPECT_EQ(out.budget.source, BudgetSource::HwDefault);
  EXPECT_FALSE(out.vertical);
  // Absent parts keep their keys: no destinations is an empty object, no vertical picture is null.
  const auto v = json::to_value(out);
  EXPECT_EQ(v.at("destinations"), json::Value::object());
  EXPECT_TRUE(v.at("vertical").is_null());
}

// The scheme of the URL makes these direct servers; their kind is Custom, as for an RTMP server.
// The lock keeps same_as_main allowed because that is the stream they get, and custom_limits is
// absent rather than a range of zeros.
TEST(QualityOptionsTest, DirectServersOfferOnlyTheFullStream) {
  for (const char* url : {"srt://127.0.0.1:9000", "rist://127.0.0.1:9000", "https://whip.example/live"}) {
    const auto out = build_quality_options(facts({destination("s", K::Custom, url)}));
    const auto& s = out.destinations.at("s");
    EXPECT_EQ(ids(s), std::vector<std::string>{"same_as_main"}) << url;
    EXPECT_EQ(s.locked_reason, "SRT, RIST and WebRTC servers get the full stream from the Studio.");
    EXPECT_FALSE(s.custom_limits);
    EXPECT_TRUE(s.options[0].allowed);
    EXPECT_TRUE(json::to_value(s).at("custom_limits").is_null());
  }
}

TEST(QualityOptionsTest, WithoutHevcNoCodecIsNamed) {
  auto f = facts({destination("y", K::Youtube)});
  const auto y_all = build_quality_options(f);

  const auto& y = y_all.destinations.at("y");
  ASSERT_TRUE(y.custom_limits);
  EXPECT_EQ(y.custom_limits->codecs, std::vector<C>{C::H264});
  // With a single codec on offer there is nothing to tell apart, so neither ids nor labels may
  // name one.
  for (const auto& o : y.options) {
    EXPECT_EQ(o.label.find("HEVC"), std::string::npos) << o.label;
    EXPECT_EQ(o.id.find("_h264"), std::string::npos) << o.id;
    EXPECT_EQ(o.id.find("_hevc"), std::string::npos) << o.id;
  }
  // The permission takes effect when the menu is built, so the same plan serves for the second
  // menu.
  f.hevc_allowed = true;  // a Mac: YouTube takes HEVC as well
  const auto mac_all = build_quality_options(f);

  const auto& mac = mac_all.destinations.at("y");
  EXPECT_EQ(mac.custom_limits->codecs, (std::vector<C>{C::H264, C::Hevc}));
  EXPECT_EQ(option(mac, "1080p60_9000_h264").label, "1080p60 · 9 Mbps");
}

// 1200 lines is no ladder size, so the row for this output has to come from the main encode
// itself.
TEST(QualityOptionsTest, AnOutputOffTheLadderAddsItsOwnRow) {
  const auto out = build_quality_options(facts({destination("y", K::Youtube)}, profile(1920, 1200, 60, 9000)));
  const auto& y = out.destinations.at("y");
  const auto& own = option(y, "1920x1200p60_9000");
  EXPECT_EQ(own.quality, DestinationQuality(CustomQuality{1920, 1200, 60, 9000, C::H264}));
  EXPECT_TRUE(own.allowed);
  // Sorted by height, then width, rate and bitrate, all falling.
  const auto at = [&](std::string_view id) { return std::ranges::find(y.options, id, &QualityOption::id) - y.options.begin(); };
  // At equal width the 1200 line row goes before the 1080 line one, and within 1080p 60 fps goes
  // before 30.
  EXPECT_LT(at("1920x1200p60_9000"), at("1080p60_9000"));
  EXPECT_LT(at("1080p60_9000"), at("1080p30_6000"));
  EXPECT_FALSE(std::ranges::any_of(y.options, [](const QualityOption& o) { return o.id.starts_with("2160p"); }))
      << "larger than the canvas";
}

// The main encode has 12,000 kbps, twice Twitch's cap. Same as main is therefore fitted down and
// says so in its label, and the other rows show their bitrate after the cap, which is why none of
// them has to be refused.
TEST(QualityOptionsTest, MenuForATwitchDestination) {
  const auto out = build_quality_options(facts({destination("t", K::Twitch)}, profile(2560, 1440, 60, 12000)));
  const auto& t = out.destinations.at("t");
  EXPECT_FALSE(t.locked_reason);
  EXPECT_EQ(t.options[0].id, "same_as_main");
  EXPECT_EQ(t.options[0].resolved.kbps, 6000U) << "Twitch's cap";
  EXPECT_TRUE(t.options[0].label.starts_with("Same as main (Auto-fit: ")) << t.options[0].label;
  EXPECT_EQ(std::ranges::count_if(t.options, &QualityOption::recommended), 1);
  EXPECT_EQ(t.custom_limits->max_kbps, 6000U);
  EXPECT_EQ(std::tie(t.custom_limits->recommended_width, t.custom_limits->recommended_height,
                     t.custom_limits->recommended_fps, t.custom_limits->recommended_kbps),
            std::tuple(1920U, 1080U, 60U, 6000U));
  for (const auto& o : t.options) {
    EXPECT_LE(o.resolved.kbps, 6000U) << o.id;
    EXPECT_TRUE(o.allowed) << o.id;
  }
}

TEST(QualityOptionsTest, LocksLetOnlyTheirChoiceThrough) {
  // Two locks with different causes in one response: Enhanced Broadcasting hangs on the
  // destination's own flag, the cut on the config's vertical_source together with the vertical
  // canvas.
  auto eb = destination("t", K::Twitch);
  eb.enhanced = true;
  auto cut = destination("v", K::Youtube);
  cut.canvas = DestinationCanvas::Vertical;
  auto f = facts({eb, cut});
  f.config.vertical_source = VerticalSource::Cut;
  const auto out = build_quality_options(f);
  const auto& t = out.destinations.at("t");
  EXPECT_EQ(t.locked_reason, "Twitch Enhanced Broadcasting sets the quality ladder automatically.");
  EXPECT_EQ(t.options[0].label, "Twitch Enhanced Broadcasting (Auto)");
  EXPECT_EQ(out.destinations.at("v").locked_reason,
            "Cut-from-stream copies from your main stream; switch Vertical source to Canvas for custom vertical quality.");
  EXPECT_FALSE(out.vertical) << "a cut copies the main stream";
  for (const auto* d : {&t, &out.destinations.at("v")}) {
    ASSERT_GT(d->options.size(), 1U);
    EXPECT_TRUE(d->options[0].allowed);
    // Row 0 is the choice the lock stands for and stays open. The others are still listed, each
    // refused with the text of the lock.
    for (std::size_t i = 1; i < d->options.size(); ++i) {
      EXPECT_FALSE(d->options[i].allowed);
      EXPECT_EQ(d->options[i].disabled_reason, d->locked_reason);
    }
  }
}

TEST(QualityOptionsTest, FromObsOnlyTheCurrentQualityStays) {
  auto a = destination("a", K::Custom, "rtmp://example.com/live");
  // Equal to the ladder's 720p30 step, so the current quality goes by that step's id. Unlike the
  // other locks, this one refuses same_as_main too, since picking it would change a's quality.
  a.quality = CustomQuality{1280, 720, 30, 3000, C::H264};
  auto f = facts({a});
  f.hub_live = true;  // OBS feeds the ingest; the Studio's outputs are off
  const auto d_all = build_quality_options(f);

  const auto& d = d_all.destinations.at("a");
  EXPECT_EQ(d.locked_reason, "Stop and start the stream again to change a destination's quality while streaming from OBS.");
  for (const auto& o : d.options) EXPECT_EQ(o.allowed, o.id == "720p30_3000") << o.id;
}

TEST(QualityOptionsTest, ALightDestinationShowsTheLightEncodeAsItsQuality) {
  auto l = destination("l", K::Custom, "rtmp://example.com/live");
  // The configured quality stays same as main, yet the menu has to report a custom one.
  // light_quality() makes 1280x720p60 at 3,000 kbps of this main encode, while the ladder's 720p60
  // has 4,500, so the ladder alone would not hold a matching row.
  l.light = true;
  const auto d_all = build_quality_options(facts({l}));

  const auto& d = d_all.destinations.at("l");
  ASSERT_TRUE(std::holds_alternative<CustomQuality>(d.current));
  const auto& q = std::get<CustomQuality>(d.current);
  EXPECT_LE(q.height, 720U);
  EXPECT_TRUE(std::ranges::any_of(d.options, [&](const QualityOption& o) { return o.quality == d.current; }));
}

TEST(QualityOptionsTest, EncodesOtherDestinationsUseAreOffered) {
  auto b = destination("b", K::Custom, "rtmp://b.example/live");
  // 1600x900 is no ladder size, so this row can reach a's menu only through the encode planned for
  // b.
  b.quality = CustomQuality{1600, 900, 30, 5000, C::H264};
  const auto out = build_quality_options(facts({destination("a", K::Custom, "rtmp://a.example/live"), b}));
  const auto& a = option(out.destinations.at("a"), "900p30_5000");
  EXPECT_EQ(a.shares_encoder_with, std::vector<std::string>{"b"});
  EXPECT_TRUE(a.allowed);
  EXPECT_FALSE(std::ranges::any_of(out.destinations.at("b").options,
                                   [](const QualityOption& o) { return o.id == "900p30_5000" && !o.shares_encoder_with.empty(); }))
      << "b's own encode is no one else's";
}

TEST(QualityOptionsTest, AnExtraEncodeOverTheBudgetIsRefused) {
  auto f = facts({destination("a", K::Custom, "rtmp://a.example/live"), destination("b", K::Custom, "rtmp://b.example/live")});
  f.input.budget = {.limit_mpx_s = 150.0, .source = BudgetSource::Bench};  // 1080p60 takes 124
  f.plan = plan_encode_groups(f.input);
  const auto a_all = build_quality_options(f);

  const auto& a = a_all.destinations.at("a");
  EXPECT_TRUE(a.options[0].allowed);
  // b keeps the main encode, so 720p60 for a comes on top of it: 124.4 + 55.3 = 179.7 Mpx/s
  // against a limit of 150. Same as main adds no encode and stays allowed.
  const auto& extra = option(a, "720p60_4500");
  EXPECT_FALSE(extra.allowed);
  ASSERT_TRUE(extra.disabled_reason);
  EXPECT_FALSE(extra.disabled_reason->empty());
}

TEST(QualityOptionsTest, WhileTheStudioStreamsTheSwitchCheckDecides) {
  auto f = facts({destination("a", K::Custom, "rtmp://a.example/live"), destination("b", K::Custom, "rtmp://b.example/live")});
  f.input.budget = {.limit_mpx_s = 150.0, .source = BudgetSource::Bench};
  f.plan = plan_encode_groups(f.input);
  f.outputs_running = true;
  // The running encodes are taken from the plan and both senders read "main", so the live state
  // agrees with the plan and a refusal can only come from the candidate.
  for (const auto& g : f.plan.groups) f.running.push_back({g.id, g.quality, g.renditions});
  f.senders = {{"a", "main"}, {"b", "main"}};
  const auto a_all = build_quality_options(f);

  const auto& a = a_all.destinations.at("a");
  // Kept: the main encode itself (as same as main, or as the quality b shares), and a
  // 480p30 encode small enough to run beside it; every other new encode is over.
  for (const auto& o : a.options) {
    // 480p30 adds 852 x 480 x 30 = 12.3 Mpx/s to the main encode's 124.4 and stays under 150;
    // 720p30 adds 27.6 and lands at 152. The 8,000 kbps row is b's encode, not the ladder's
    // 1080p60 step, which has 9,000.
    const bool fits = o.id == "same_as_main" || o.id == "1080p60_8000" || o.id == "852x480p30_1500";
    EXPECT_EQ(o.allowed, fits) << o.id;
    EXPECT_EQ(o.disabled_reason.has_value(), !fits) << o.id;
    if (!fits) {
      EXPECT_EQ(o.disabled_reason, "This quality would exceed your computer's encode limit.") << o.id;
    }
  }
  // b reads another encode than the plan gives it: any change of a would move it.
  f.senders = {{"a", "main"}, {"b", "light"}};
  const auto moved_all = build_quality_options(f);

  const auto& moved = moved_all.destinations.at("a");
  // Even same as main, which a already has, is refused, because applying the plan would take b
  // from "light" to "main".
  EXPECT_EQ(moved.options[0].disabled_reason,
            "Changing to that quality now would move or restart another live destination.");
}

// The cases fix the precedence: running outputs beat an active OBS, an active OBS beats a Studio
// that merely runs, and that Studio beats an OBS that only answered. A live hub alone means OBS,
// while an answering OBS counts only when it is set to the ingest.
TEST(QualityOptionsTest, SourceByWhatRunsAndAnswers) {
  const struct {
    SourceFacts f;
    StreamSource want;
  } cases[] = {
      {{.outputs_running = true, .obs_active = true}, StreamSource::Studio},
      {{.obs_active = true, .studio_running = true}, StreamSource::Obs},
      {{.hub_live = true}, StreamSource::Obs},
      {{.studio_running = true, .obs_answered = true, .obs_to_ingest = true}, StreamSource::Studio},
      {{.obs_answered = true, .obs_to_ingest = true}, StreamSource::Obs},
      {{.obs_answered = true}, StreamSource::None},
      {{}, StreamSource::None},
  };
  for (const auto& c : cases) EXPECT_EQ(stream_source(c.f), c.want);
}

TEST(QualityOptionsTest, JsonForm) {
  // Passed in as b, a and expected back as a, b: destinations is a std::map, ordered by id.
  const auto out = build_quality_options(facts({destination("b", K::Kick), destination("a", K::Youtube)}));
  const auto v = json::to_value(out);
  std::vector<std::string> keys;
  for (const auto& [k, _] : v.items()) keys.push_back(k);
  // Sorted first, so the test holds whatever order the top-level keys come in.
  std::ranges::sort(keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"budget", "destinations", "main", "source", "vertical"}));
  std::vector<std::string> ids;
  for (const auto& [k, _] : v.at("destinations").items()) ids.push_back(k);
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b"}));
  const auto& o = v.at("destinations").at("a").at("options").at(0);
  // Same as main is written as its mode alone; a custom quality carries its fields beside the
  // mode.
  EXPECT_EQ(o.at("quality"), json::Value({{"mode", "same_as_main"}}));
  EXPECT_TRUE(o.at("note").is_null());
  EXPECT_TRUE(o.at("disabled_reason").is_null());
  const auto& custom = v.at("destinations").at("a").at("options").at(1).at("quality");
  EXPECT_EQ(custom.at("mode"), "custom");
  EXPECT_EQ(custom.at("codec"), "h264");
}

}  // namespace
}  // namespace corvalith::golive
