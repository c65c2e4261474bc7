/*
 * Builds the fixed failures that request handlers send, each a status code paired with its
 * comment. The functions that take an enum choose only the text, as the code is the same for all
 * of their cases. They all end in obsws_request_error, and the header's templates call some of
 * them when an optional or expected value is absent.
 */
#include "engine/obsws/obsws_request_error.hpp"

namespace corvalith::engine {

ObswsRequestError obsws_request_error(std::uint16_t code, std::string_view comment) {
  // The comment is copied into the result, so the view needs to live only for this call.
  return ObswsRequestError{code, std::string(comment)};
}

ObswsRequestError obsws_not_found(ObswsMissing what) {
  // There is no default case, so a compiler can warn when a new enumerator has no text here.
  switch (what) {
    case ObswsMissing::Input: return obsws_request_error(kObswsResourceNotFound, "No input was found by that name.");
    case ObswsMissing::SceneItemsByName:
      return obsws_request_error(kObswsResourceNotFound,
                                 "No scene items were found in the specified scene by that name.");
    case ObswsMissing::SceneItemById:
      return obsws_request_error(kObswsResourceNotFound, "No scene item was found by that id.");
    case ObswsMissing::Filter: return obsws_request_error(kObswsResourceNotFound, "No filter was found by that name.");
  }
  // Reached only by a value outside the enumerators; it then gets the same text as Input.
  return obsws_request_error(kObswsResourceNotFound, "No input was found by that name.");
}

ObswsRequestError obsws_field_type_error(ObswsField field) {
  // This is the text for SearchOffset, whose case just breaks. It also serves a value that matches
  // no case, so the comment is never empty.
  std::string_view comment = "`searchOffset` must be a number.";
  switch (field) {
    case ObswsField::SearchOffset: break;
    case ObswsField::InputAudioSyncOffset: comment = "`inputAudioSyncOffset` must be an integer (milliseconds)."; break;
    case ObswsField::MediaCursor: comment = "`mediaCursor` must be an integer."; break;
    case ObswsField::SceneItemIndex: comment = "`sceneItemIndex` must be a non-negative integer."; break;
    case ObswsField::FilterIndex: comment = "`filterIndex` must be a non-negative integer."; break;
  }
  return obsws_request_error(kObswsInvalidRequestFieldType, comment);
}

ObswsRequestError obsws_transform_error(ObswsTransformRead which) {
  // The starting text belongs to TheItems; the other two cases replace it with their own wording.
  std::string_view comment = "Could not read the item's transform.";
  switch (which) {
    case ObswsTransformRead::TheItems: break;
    case ObswsTransformRead::Item: comment = "Could not read item transform."; break;
    case ObswsTransformRead::CurrentItem: comment = "Could not read current item transform."; break;
  }
  return obsws_request_error(kObswsRequestProcessingFailed, comment);
}

ObswsRequestError obsws_transition_name_missing() {
  return obsws_request_error(kObswsMissingRequestField, "Your request needs `transitionName`.");
}

ObswsRequestError obsws_scene_exists() {
  return obsws_request_error(kObswsRequestProcessingFailed, "A scene with that name already exists.");
}

}  // namespace corvalith::engine
