// Validates JSON bodies against named component schemas of an API document,
// with ajv (JSON Schema 2020-12, strict). One line out per case, in order:
// "ok" or "invalid <errors>"; a schema ajv refuses or warns about is "error ...".
// Usage: node schema_check.js <document: http(s) URL or file> <cases file>
//   cases file: [{"schema": "StatusResponse", "body": {...}}, ...]
//   CORVALITH_TOKEN: the bearer token for a URL.
"use strict";
const fs = require("fs");
const Ajv2020 = require("ajv/dist/2020").default;

async function load(source) {
  if (!/^https?:/.test(source)) return JSON.parse(fs.readFileSync(source, "utf8"));
  const headers = process.env.CORVALITH_TOKEN ? { Authorization: "Bearer " + process.env.CORVALITH_TOKEN } : {};
  const res = await fetch(source, { headers });
  if (res.status !== 200) throw new Error("GET " + source + " answered " + res.status);
  return res.json();
}

(async () => {
  const [source, casesFile] = process.argv.slice(2);
  const doc = await load(source);
  const cases = JSON.parse(fs.readFileSync(casesFile, "utf8"));
  const warnings = [];
  const logger = { log() {}, warn: (...a) => warnings.push(a.join(" ")), error: (...a) => warnings.push(a.join(" ")) };
  const ajv = new Ajv2020({ strict: true, allowUnionTypes: true, allErrors: true, logger });
  ajv.addFormat("int64", { type: "number", validate: Number.isSafeInteger });
  // The schemas sit under components.schemas, where "#/components/schemas/<name>" points.
  ajv.addKeyword("components");
  ajv.addSchema({ $id: "corvalith:api", components: { schemas: doc.components.schemas } });
  for (const c of cases) {
    try {
      if (!(c.schema in doc.components.schemas)) {
        console.log("error no schema " + c.schema);
        continue;
      }
      const validate = ajv.getSchema("corvalith:api#/components/schemas/" + c.schema);
      if (warnings.length) {
        console.log("error " + warnings.splice(0).join("; "));
      } else if (validate(c.body)) {
        console.log("ok");
      } else {
        console.log("invalid " + ajv.errorsText(validate.errors));
      }
    } catch (e) {
      console.log("error " + e.message);
    }
  }
})().catch((e) => {
  console.log("error " + e.message);
  process.exit(1);
});
