// The media engine's one error: every engine operation that can fail answers its
// result or an EngineError. Nothing outside the engine looks at the variant; the
// text from engine_error_text is the whole of what the user reads.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>

namespace corvalith::ziroraraz {

namespace engine_errors {

// No graphics adapter, device or surface could be had; the reason names the part.
struct NoGraphicsCard {
  std::string reason;
  friend bool operator==(const NoGraphicsCard&, const NoGraphicsCard&) = default;
};
// A picture side of 0 or above 16384 pixels.
struct PictureSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};
// A picture whose bytes are not width × height × 4.
struct PictureBytes {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const PictureBytes&, const PictureBytes&) = default;
};
// Copying a composed frame back from the card failed.
struct ReadBack {
  std::string reason;
  friend bool operator==(const ReadBack&, const ReadBack&) = default;
};
// Encoding and recording failures, worded by the encoder.
struct Encoder {
  std::string message;
  friend bool operator==(const Encoder&, const Encoder&) = default;
};
// Every other failure, worded for the user by the operation that failed; also a
// request the engine will not take, or a name or id it does not know.
struct Message {
  std::string message;
  friend bool operator==(const Message&, const Message&) = default;
};
// A picture id the card's texture table does not hold, or holds at another size.
struct PictureMissing {
  std::uint64_t picture = 0;
  friend bool operator==(const PictureMissing&, const PictureMissing&) = default;
};

}  // namespace engine_errors

// The position of each alternative is the variant's number.
using EngineError = std::variant<engine_errors::NoGraphicsCard, engine_errors::PictureSize,
                                 engine_errors::PictureBytes, engine_errors::ReadBack, engine_errors::Encoder,
                                 engine_errors::Message, engine_errors::PictureMissing>;

template <class T>
using EngineResult = std::expected<T, EngineError>;

// The user's text of the error: fixed lower-case templates, reasons inserted unchanged.
std::string engine_error_text(const EngineError& e);
// The same text; the project's one spelling of "the error as text".
inline std::string to_text(const EngineError& e) { return engine_error_text(e); }

// Shorthands for the two kinds worded by their callers.
inline EngineError message_error(std::string text) { return engine_errors::Message{std::move(text)}; }
inline EngineError encoder_error(std::string text) { return engine_errors::Encoder{std::move(text)}; }

// What an operation answers while the machinery it needs is not part of the engine
// yet: a refusal that says so, never a pretended success.
EngineError not_available(std::string_view what);

}  // namespace corvalith::ziroraraz
