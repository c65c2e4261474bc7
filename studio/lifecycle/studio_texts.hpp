// Every sentence the Studio's window-thread tasks answer with, in one table. The
// engine's side of the Studio host tells failures apart by their wording, so the
// texts are an interface: change one only together with its reader.
#pragma once

#include <string>
#include <string_view>

namespace corvalith::studio::texts {

// Holds the Studio's answer sentences as compile-time string views, so a task can answer with one
// or compare against it without building a string first. Most stand alone as whole sentences;
// those that end in a colon and a space are openings, to be completed with a reason. The two
// functions at the end return finished strings for failures that carry details.
inline constexpr std::string_view kStartStudioFirst = "Start the Studio first.";
inline constexpr std::string_view kStopOutputsBeforeSwitch =
    "Stop streaming and recording before changing scene collections.";
// Has the same words as the text above up to "before", so a reader that tells the two apart has to
// look at the end of the sentence.
inline constexpr std::string_view kStopOutputsBeforeRestart =
    "Stop streaming and recording before Corvalith opens again.";
// collection_did_not_load adds the reason straight after this, so the space at the end has to
// stay.
inline constexpr std::string_view kCollectionDidNotLoad = "That scene collection didn't load: ";
inline constexpr std::string_view kNestedStudioTask =
    "The Studio is in the middle of another task on the window's thread.";
// Names two choices in Settings, x264 and Lossless; the advice holds only as long as they go by
// those names there.
inline constexpr std::string_view kRemuxNeedsFfmpeg =
    "Remuxing to MP4 needs FFmpeg: pick x264 or Lossless once in Settings and Corvalith fetches it.";
inline constexpr std::string_view kRemuxRunning = "A remux is already running; wait for it to end.";
inline constexpr std::string_view kNothingToRemux = "Nothing to remux.";
inline constexpr std::string_view kRemuxWhileRecording = "Wait until the recording ends to remux files of it.";
inline constexpr std::string_view kNotACopiedSource = "That isn't a copied source.";
inline constexpr std::string_view kNotACopyOfFilters = "That isn't a copy of filters.";
// An opening for a reason, like the next one; the two differ only in their middle words, so a
// match on "The screenshot" fits both.
inline constexpr std::string_view kScreenshotFolderNotMade = "The screenshot folder couldn't be made: ";
inline constexpr std::string_view kScreenshotNotSaved = "The screenshot couldn't be saved: ";
inline constexpr std::string_view kNotAChannelDevice = "A sound channel's device needs a kind and a name.";
inline constexpr std::string_view kNoDeinterlacing = "Corvalith's own engine doesn't deinterlace yet.";
inline constexpr std::string_view kNoFaceFollow = "Following your face works on a Mac for now.";
// A fragment in lower case without a full stop, unlike the sentences around it.
inline constexpr std::string_view kReadOffTheMainThread = "read off the main thread";
inline constexpr std::string_view kCommandNotBuilt = "That Studio command isn't available in this version yet.";
inline constexpr std::string_view kNothingRecording = "Nothing is recording.";
inline constexpr std::string_view kOnlyRecordingSplits = "Only a recording can be split.";
inline constexpr std::string_view kRecordingStopped = "The recording stopped: ";
// The limits are written into the text and don't follow any constant, so a change of range has to
// be made here too. The upper one, 21600 seconds, is 6 hours.
inline constexpr std::string_view kReplaySeconds = "seconds: 5 to 21600.";
inline constexpr std::string_view kCameraDidNotRestart =
    "The camera's setup changed, but the camera couldn't start again: ";
inline constexpr std::string_view kReplayCouldNotSave = "The replay buffer couldn't save.";
// Opens with the same words as the deinterlacing text, "Corvalith's own engine doesn't"; only the
// rest tells them apart.
inline constexpr std::string_view kNoStreamDelayYet = "Corvalith's own engine doesn't do a stream delay yet.";
inline constexpr std::string_view kReplayBufferOff = "The replay buffer is off: turn it on first.";
inline constexpr std::string_view kGroupWithoutHub = "An encode group needs a hub to go into.";

// "The recordings folder <folder> can't be made: " and the system's reason.
[[nodiscard]] std::string recordings_folder_failed(std::string_view folder, std::string_view reason);

// "That scene collection didn't load: " and the reason.
[[nodiscard]] std::string collection_did_not_load(std::string_view reason);

}  // namespace corvalith::studio::texts
