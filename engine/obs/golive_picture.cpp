/*
 * Gets one still picture with its size, trying the built-in Studio first and an external OBS
 * second. The Studio's path runs two commands, the scene list and then a thumbnail of the current
 * scene, and reads the size out of the PNG itself. OBS's path sends three requests over one
 * connection, for the scene, the video settings and a screenshot. A Studio failure becomes none
 * and leads on to OBS, while an OBS failure becomes the answer's error.
 */
#include "engine/obs/golive_picture.hpp"

#include <utility>

#include "base/json/form.hpp"
#include "base/json/value.hpp"
#include "base/text/base64.hpp"
#include "engine/obs/open_obs_client.hpp"
#include "engine/studio_host/studio_commands.hpp"
#include "obs/client/obs_error.hpp"
#include "studio/lifecycle/studio_command.hpp"

namespace corvalith::engine {

CORVALITH_JSON_RECORD_FORM(GoLivePicture, "GoLivePicture", json::field("image", &GoLivePicture::image),
                           json::field("width", &GoLivePicture::width),
                           json::field("height", &GoLivePicture::height))

namespace {

constexpr std::string_view kPngPrefix = "data:image/png;base64,";
// 24 bytes: the PNG signature, the IHDR chunk's length and type, then width and height.
constexpr std::size_t kPngHeadChars = 32;

// None when the value isn't an object, lacks the member or holds something other than text there.
// An empty text is returned as it is, so a caller that can't use one must check for it.
std::optional<std::string> text_member(const json::Value& v, const char* name) {
  if (!v.is_object()) return std::nullopt;
  const auto it = v.find(name);
  if (it == v.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Reads four bytes, so the caller must make sure that at + 4 is within the text. The cast matters
// where char is signed: a byte of 128 or more would otherwise widen to a negative number and set
// the higher bits. The bytes 00 00 02 80 give 2 * 256 + 128 = 640.
std::uint32_t big_endian(std::string_view bytes, std::size_t at) {
  std::uint32_t out = 0;
  for (std::size_t i = 0; i < 4; ++i) out = (out << 8) | static_cast<unsigned char>(bytes[at + i]);
  return out;
}

async::Task<std::optional<GoLivePicture>> studio_picture(EngineRef engine) {
  studio::StudioCommand list = studio::command::ScenesState{};
  auto listing = run_studio_command(*engine, std::move(list));
  auto scenes = co_await std::move(listing);
  if (!scenes) co_return std::nullopt;
  auto current = text_member(*scenes, "current");
  if (!current) co_return std::nullopt;
  studio::StudioCommand thumbnail = studio::command::SceneThumbnail{std::move(*current), kStudioPictureWidth};
  auto drawing = run_studio_command(*engine, std::move(thumbnail));
  auto drawn = co_await std::move(drawing);
  if (!drawn) co_return std::nullopt;
  auto image = text_member(*drawn, "image");
  if (!image) co_return std::nullopt;
  // The size is read from the image before it is moved into the answer; an image that isn't a PNG
  // data URL counts as no picture, so OBS is asked.
  const auto size = png_size_from_data_url(*image);
  if (!size) co_return std::nullopt;
  co_return GoLivePicture{std::move(*image), size->first, size->second};
}

EngineError obs_unavailable(obs::ClientFailure failure) {
  return EngineError::unavailable(obs::obs_error_text(obs::classify_obs_error(std::move(failure))));
}

async::Task<EngineResult<GoLivePicture>> obs_picture(EngineRef engine) {
  auto opening = open_obs_client(*engine);
  auto client = co_await std::move(opening);
  if (!client) co_return std::unexpected(std::move(client.error()));
  auto asking = client->request("GetCurrentProgramScene");
  auto program = co_await std::move(asking);
  if (!program) co_return std::unexpected(obs_unavailable(std::move(program.error())));
  auto scene = text_member(*program, "currentProgramSceneName");
  // An empty name is treated like a missing one, as no screenshot can be asked for without a
  // scene.
  if (!scene || scene->empty()) {
    co_return std::unexpected(EngineError::unavailable(obs::obs_error_text(obs::obs_error::Other{std::string(kNoObsScene)})));
  }
  auto sizing = client->request("GetVideoSettings");
  auto video = co_await std::move(sizing);
  if (!video) co_return std::unexpected(obs_unavailable(std::move(video.error())));
  const auto width = video->find("outputWidth");
  const auto height = video->find("outputHeight");
  // Both sizes must be whole numbers that aren't negative, checked before the screenshot is taken,
  // because they are read as unsigned numbers at the end.
  if (width == video->end() || !width->is_number_unsigned() || height == video->end() ||
      !height->is_number_unsigned()) {
    co_return std::unexpected(obs_unavailable(obs::ClientFailure::unreadable("OBS's video settings didn't read.")));
  }
  json::Value shot{{"sourceName", *scene},
                   {"imageFormat", "jpg"},
                   {"imageWidth", kObsPictureWidth},
                   {"imageCompressionQuality", kObsPictureQuality}};
  auto taking = client->request("GetSourceScreenshot", std::move(shot));
  auto taken = co_await std::move(taking);
  if (!taken) co_return std::unexpected(obs_unavailable(std::move(taken.error())));
  auto image = text_member(*taken, "imageData");
  if (!image) co_return std::unexpected(obs_unavailable(obs::ClientFailure::unreadable("OBS's answer has no imageData.")));
  co_return GoLivePicture{std::move(*image), width->get<std::uint32_t>(), height->get<std::uint32_t>()};
}

}  // namespace

std::optional<std::pair<std::uint32_t, std::uint32_t>> png_size_from_data_url(std::string_view url) {
  if (!url.starts_with(kPngPrefix)) return std::nullopt;
  url.remove_prefix(kPngPrefix.size());
  if (url.size() < kPngHeadChars) return std::nullopt;
  const auto head = base::decode_base64(url.substr(0, kPngHeadChars));
  // 32 Base64 characters carry 32 * 6 / 8 = 24 bytes, but padding among them gives fewer. This
  // check keeps the reads at 16 to 19 and 20 to 23 within the bytes.
  if (!head || head->size() < 24) return std::nullopt;
  return std::pair{big_endian(*head, 16), big_endian(*head, 20)};
}

async::Task<EngineResult<GoLivePicture>> golive_picture(EngineRef engine) {
  auto drawing = studio_picture(engine);
  // When the Studio gives a picture, no connection to OBS is opened.
  if (auto own = co_await std::move(drawing)) co_return std::move(*own);
  auto asking = obs_picture(engine);
  co_return co_await std::move(asking);
}

}  // namespace corvalith::engine
