// Checks a served API document with the validators of its kind: the OpenAPI
// 3.1 schema validator or the AsyncAPI parser. Prints "ok", or one line per
// problem ("error ..." / "warning ...").
// Usage: node document_check.js openapi|asyncapi <URL>   (CORVALITH_TOKEN: bearer token)
"use strict";

async function load(url) {
  const headers = process.env.CORVALITH_TOKEN ? { Authorization: "Bearer " + process.env.CORVALITH_TOKEN } : {};
  const res = await fetch(url, { headers });
  if (res.status !== 200) throw new Error("GET " + url + " answered " + res.status);
  return res.text();
}

async function openapi(text) {
  const { Validator } = require("@seriousme/openapi-schema-validator");
  const validator = new Validator();
  const result = await validator.validate(JSON.parse(text));
  if (validator.version !== "3.1") return ["error read as OpenAPI " + validator.version];
  if (result.valid) return [];
  const errors = Array.isArray(result.errors) ? result.errors : [result.errors];
  return errors.map((e) => "error " + JSON.stringify(e));
}

async function asyncapi(text) {
  const { Parser } = require("@asyncapi/parser");
  const { diagnostics } = await new Parser().parse(text);
  // Severity 0 is an error, 1 a warning; information and hints pass.
  return diagnostics
    .filter((d) => d.severity <= 1)
    .map((d) => (d.severity === 0 ? "error " : "warning ") + d.code + " " + d.message + " at " + d.path.join("/"));
}

(async () => {
  const [kind, url] = process.argv.slice(2);
  const text = await load(url);
  const problems = kind === "openapi" ? await openapi(text) : await asyncapi(text);
  console.log(problems.length ? problems.join("\n") : "ok");
})().catch((e) => {
  console.log("error " + e.message);
  process.exit(1);
});
