// A saved list as its route answers it: read again each time a page that
// shows it opens, and kept current by that page's own changes in between.
import { useEffect, useState } from "./html.js";
import { call } from "./api.js";

// `key` names the member that tells the records apart.
export function savedList(operation, key = "id") {
  let records = new Map();
  let loaded = false;
  let error = null;
  const listeners = new Set();
  const view = () => ({ records: [...records.values()], loaded, error });
  const changed = () => {
    const v = view();
    for (const fn of listeners) fn(v);
  };
  const load = () =>
    call(operation).then(
      (list) => {
        records = new Map(list.map((r) => [r[key], r]));
        loaded = true;
        error = null;
        changed();
      },
      (e) => {
        error = e;
        changed();
      },
    );
  return {
    put(record) {
      records.set(record[key], record);
      changed();
    },
    remove(k) {
      records.delete(k);
      changed();
    },
    get: (k) => records.get(k),
    replace(list) {
      records = new Map(list.map((r) => [r[key], r]));
      loaded = true;
      changed();
    },
    // {records, loaded, error}, in the saved order; read once more on mount.
    use() {
      const [v, setV] = useState(view);
      useEffect(() => {
        listeners.add(setV);
        load();
        return () => listeners.delete(setV);
      }, []);
      return v;
    },
  };
}
