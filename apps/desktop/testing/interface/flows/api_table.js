// The interface's table of the API held against the served documents and the
// program itself: every route it calls is documented and built, every route a
// page waits for is still unbuilt (else its page has work to do), every shape
// that the OpenAPI document describes names only members it has, and every
// live frame a page listens to is in the AsyncAPI document.
"use strict";

const path = require("node:path");
const { pathToFileURL } = require("node:url");

const tableFile = path.resolve(__dirname, "../../../../../ui/lib/operations.js");

const jsonTypes = {
  string: ["string"], integer: ["integer", "number"], number: ["number", "integer"], boolean: ["boolean"],
  object: ["object"], array: ["array"], null: ["null"],
};

function schemaTypes(schema, components) {
  if (!schema) return null;
  if (schema.$ref) return schemaTypes(components[schema.$ref.split("/").pop()], components);
  if (schema.type) return Array.isArray(schema.type) ? schema.type : [schema.type];
  for (const key of ["anyOf", "oneOf"]) {
    if (schema[key]) return schema[key].flatMap((s) => schemaTypes(s, components) ?? []);
  }
  return null;
}

// The documented JSON types a shape's member type text stands for.
function wantedTypes(types, shapes) {
  return types.split("|").filter((t) => t !== "absent" && t !== "any").flatMap((t) => {
    if (t.endsWith("[]")) return ["array"];
    if (shapes[t]) return ["object"];
    return jsonTypes[t] ?? [];
  });
}

async function answerOf(t, method, route) {
  const body = method === "POST" || method === "PUT" ? [] : undefined;
  const r = await t.call(method, route, body);
  return r;
}

const unbuilt = (r) => r.status === 405 || (r.status === 404 && r.body?.error?.code === "no_route");

module.exports = {
  async "api table"(t) {
    const { operations, waiting, shapes, liveFrames } = await import(pathToFileURL(tableFile).href);
    const openapi = (await t.call("GET", "/openapi.json")).body;
    const asyncapi = (await t.call("GET", "/asyncapi.json")).body;
    const components = openapi.components.schemas;

    for (const [name, o] of Object.entries(operations)) {
      const documented = openapi.paths[`/api/v1${o.path}`]?.[o.method.toLowerCase()];
      t.check(documented, `${name}: ${o.method} ${o.path} isn't in the OpenAPI document`);
      // An id that names nothing: a built route refuses it, or the body, in its own words.
      const route = o.path.replace(/\{[^}]+\}/g, "no-such-thing");
      const r = await answerOf(t, o.method, route);
      t.check(!unbuilt(r), `${name}: ${o.method} ${o.path} isn't built (answered ${r.status})`);
    }

    for (const w of waiting) {
      const [method, template] = w.split(" ");
      const r = await answerOf(t, method, template.replace(/\{[^}]+\}/g, "twitch"));
      t.check(unbuilt(r), `${w} is built now: give its page the feature and take it off the waiting list in ui/lib/operations.js`);
    }

    for (const [name, shape] of Object.entries(shapes)) {
      const schema = components[name];
      if (!schema || !schema.properties) continue;
      for (const [member, types] of Object.entries(shape)) {
        const documented = schema.properties[member];
        t.check(documented, `${name}.${member} isn't a member of the documented ${name}`);
        const have = schemaTypes(documented, components);
        const want = wantedTypes(types, shapes);
        if (have && want.length) {
          t.check(want.some((x) => have.includes(x)), `${name}.${member}: the document says ${have.join("|")}, the interface reads ${types}`);
        }
      }
    }

    const frames = asyncapi.channels.live.messages;
    for (const type of Object.keys(liveFrames)) t.check(frames[type], `the live frame ${type} isn't in the AsyncAPI document`);
  },
};
