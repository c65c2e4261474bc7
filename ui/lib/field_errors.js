// Puts an API refusal beside the field it is about. The API answers one
// message; a page gives the patterns that name its fields, and a message that
// names none stays with the form.
import { ApiError } from "./api.js";

// `rules`: [test, field] pairs, where test is a RegExp or a function of the
// message. The body reader's own texts ("missing field `name`") name their
// member, which counts when the page has a field of that name.
export function placeError(error, rules, fields = []) {
  if (!error) return { form: null, fields: {} };
  if (!(error instanceof ApiError) || (error.code !== "invalid" && error.code !== "conflict")) {
    return { form: error, fields: {} };
  }
  const text = error.message;
  const named = /`([a-z_]+)`/.exec(text);
  if (named && fields.includes(named[1])) return { form: null, fields: { [named[1]]: text } };
  for (const [test, field] of rules) {
    if (typeof test === "function" ? test(text) : test.test(text)) return { form: null, fields: { [field]: text } };
  }
  return { form: error, fields: {} };
}
