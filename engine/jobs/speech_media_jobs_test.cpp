/*
 * Runs the speech and thumbnail jobs on a test engine and checks the returned items against the
 * rows in its store. Audio is faked by a recognised header followed by zeros.
 */
#include "engine/jobs/speech_media_jobs.hpp"

#include <gtest/gtest.h>

#include <string_view>

#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

// The head must not be longer than size, as it is copied over the start of a buffer of exactly
// that length.
std::vector<std::uint8_t> bytes_of(std::string_view head, std::size_t size) {
  std::vector<std::uint8_t> out(size, 0);
  std::copy(head.begin(), head.end(), out.begin());
  return out;
}

class SpeechMediaJobs : public testing::EngineTest {
 protected:
  std::size_t rows() { return store::list_media(engine_->store()).value().size(); }
};

TEST_F(SpeechMediaJobs, SpeechIsStoredUnderItsOwnNameOrNotAtAll) {
  auto ogg = run(store_ogg_speech_job(*engine_, bytes_of("OggS", 64)));
  ASSERT_TRUE(ogg);
  EXPECT_EQ(ogg->name, "speech.ogg");
  EXPECT_EQ(ogg->kind, store::MediaKind::Sound);
  // The length 12 is given because the literal holds zero bytes; without it the view would end
  // after RIFF.
  auto wav = run(store_wav_speech_job(*engine_, bytes_of(std::string_view("RIFF\0\0\0\0WAVE", 12), 64)));
  ASSERT_TRUE(wav);
  EXPECT_EQ(wav->name, "speech.wav");
  EXPECT_EQ(rows(), 2u);

  EXPECT_EQ(run(store_wav_speech_job(*engine_, bytes_of("not audio", 64))), std::nullopt);
  // The header is good and the size is 5,242,881 bytes, one more than 5 MiB, so size alone is the
  // reason for the refusal.
  EXPECT_EQ(run(store_ogg_speech_job(*engine_, bytes_of("OggS", 5 * 1024 * 1024 + 1))), std::nullopt);
  EXPECT_EQ(rows(), 2u);
}

TEST_F(SpeechMediaJobs, AThumbnailIdFindsAnyRowWithItsFileOrNone) {
  auto sound = run(store_ogg_speech_job(*engine_, bytes_of("OggS", 64)));
  ASSERT_TRUE(sound);
  auto found = run(thumbnail_media_job(*engine_, sound->id));
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((*found)->first.mime, "audio/ogg");  // the upload refuses it by its type
  EXPECT_TRUE(std::filesystem::exists((*found)->second));
  // An unknown id is a successful lookup with nothing in it, not an error.
  EXPECT_EQ(run(thumbnail_media_job(*engine_, "missing")).value(), std::nullopt);
}

}  // namespace
}  // namespace corvalith::engine
