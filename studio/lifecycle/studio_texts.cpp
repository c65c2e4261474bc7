/*
 * Builds the failure sentences that carry details, joining fixed words with the caller's folder or
 * reason, which go in unchanged and without added punctuation.
 */
#include "studio/lifecycle/studio_texts.hpp"

namespace corvalith::studio::texts {

std::string collection_did_not_load(std::string_view reason) {
  std::string text(kCollectionDidNotLoad);
  text += reason;
  return text;
}

std::string recordings_folder_failed(std::string_view folder, std::string_view reason) {
  std::string text = "The recordings folder ";
  text += folder;
  text += " can't be made: ";
  text += reason;
  return text;
}

}  // namespace corvalith::studio::texts
