/*
 * Defines the JSON form of a smart-moderation suggestion, from the judged message to the outcome
 * of acting on it. A member added to the struct needs a field entry here too, or it will not reach
 * the page.
 */
#include "core/chat/smart_suggestion.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

using json::field;

// The names follow the order of the enumerators, so a new state must go in the same place in both
// lists.
CORVALITH_JSON_ENUM_FORM(SmartSuggestionState, "suggested", "done", "undone", "dismissed")

CORVALITH_JSON_RECORD_FORM(SmartSuggestion, "SmartSuggestion", field("id", &SmartSuggestion::id),
                           field("platform", &SmartSuggestion::platform),
                           field("user_id", &SmartSuggestion::user_id), field("login", &SmartSuggestion::login),
                           field("name", &SmartSuggestion::name), field("text", &SmartSuggestion::text),
                           field("message_id", &SmartSuggestion::message_id),
                           field("action", &SmartSuggestion::action), field("category", &SmartSuggestion::category),
                           field("reason", &SmartSuggestion::reason),
                           field("confidence", &SmartSuggestion::confidence), field("at", &SmartSuggestion::at),
                           field("state", &SmartSuggestion::state), field("done", &SmartSuggestion::done),
                           field("by", &SmartSuggestion::by), field("seconds", &SmartSuggestion::seconds),
                           field("error", &SmartSuggestion::error))

}  // namespace corvalith::core
