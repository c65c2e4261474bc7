// A settings document whose change route answers it whole, edited as a form:
// read by its read route, kept as it was saved and as a draft, and taken
// again from every answer.
import { useEffect, useState } from "./html.js";
import { call } from "./api.js";
import { useAction } from "./components.js";

// `draftOf` turns the document into the form's values; `onTaken` sees every
// document taken.
export function useDocumentForm(readOperation, draftOf, onTaken) {
  const [saved, setSaved] = useState(null);
  const [draft, setDraft] = useState(null);
  const read = useAction();
  const save = useAction();
  const take = (doc) => {
    setSaved(doc);
    setDraft(draftOf(doc));
    onTaken?.(doc);
  };
  useEffect(() => {
    read.run(async () => take(await call(readOperation)));
  }, []);
  // Runs `send` (which answers the document) and takes its answer.
  const store = async (send) => {
    const doc = await save.run(send);
    if (doc) take(doc);
  };
  return { saved, draft, setDraft, read, save, store };
}
