// Records this window made or changed, for the pages whose list route isn't
// built yet: they show these, and say plainly that older ones aren't listed.
// Held in memory only, for as long as the window is open.
import { useEffect, useState } from "./html.js";

export function knownRecords() {
  const records = new Map();
  const listeners = new Set();
  const changed = () => {
    const list = [...records.values()];
    for (const fn of listeners) fn(list);
  };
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
    // The records, in the order they became known, kept current.
    use() {
      const [list, setList] = useState(() => [...records.values()]);
      useEffect(() => {
        listeners.add(setList);
        return () => listeners.delete(setList);
      }, []);
      return list;
    },
  };
}
