// A saved list as its route answers it: read again each time a page that
// shows it opens, and kept current by that page's own changes in between.
import { useEffect, useState } from "./html.js";
import { call } from "./api.js";

export function savedList(operation) {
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
        records = new Map(list.map((r) => [r.id, r]));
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
      records.set(record.id, record);
      changed();
    },
    remove(id) {
      records.delete(id);
      changed();
    },
    get: (id) => records.get(id),
    replace(list) {
      records = new Map(list.map((r) => [r.id, r]));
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
