// The custom alert sandbox's one script. It renders exactly one alert sent by
// the parent page: the markup is parsed inert, stripped of everything that
// runs, loads or submits, filled with the alert's values and only then shown.
#include "server/pages/alert_sandbox_script.hpp"

namespace corvalith::server {

// The placeholder has to be replaced before the page is served: left in, it is an undeclared name
// and the script stops there. Host entries are compared exactly with the lowercased text between
// the scheme and the next slash, question mark or hash, so an entry with capitals never matches
// and a port has to be part of it. The page must also hold the root and style elements and a
// usable parent origin, or the script returns without a word. It listens first and reports ready
// second, so the parent should send its alert after that message.
std::string_view alert_sandbox_script_template() {
  // Cleaning comes before filling, and values go in through node text and attributes, so "<b>" in
  // a value stays text. Both walks copy the live child and attribute lists first, as removals
  // would shift them. CSS is searched after comments and escapes are resolved; a refused sheet
  // becomes empty and the alert still shows. A field overrides a variable of the same name.
  // "{amount|default:5}" gives 5 when amount is empty or missing, and "{{amount}}" gives the
  // literal "{amount}". Inserted values share one budget: with 199990 characters used, the next
  // gets at most 10. A malformed message doesn't use up the single render.
  static constexpr std::string_view kScript = R"JS((function () {
  "use strict";
  var HOSTS = __IMAGE_HOSTS__;
  var MAX_TEXT = 80000, MAX_FILLED = 200000;
  var DROP = ["script", "meta", "base", "form", "iframe", "frame", "frameset", "object", "embed", "link", "applet",
    "noscript", "noembed", "noframes", "xmp", "plaintext", "textarea", "title", "template", "math", "foreignobject",
    "use", "animate", "set", "animatemotion", "animatetransform", "input", "button", "select", "audio", "video",
    "source", "track"];
  var ADDRESS_ATTRS = ["href", "src", "xlink:href", "poster", "data", "background", "srcset", "cite", "longdesc",
    "manifest", "icon"];
  var DROP_ATTRS = ["srcdoc", "formaction", "action", "http-equiv", "ping"];
  var FILL_ATTRS = ["alt", "title", "aria-label", "aria-description", "aria-valuetext"];
  var CSS_BANNED = ["@import", "expression(", "javascript:", "-moz-binding", "behavior:", "image-set(", "src("];
  var VALUE_BANNED = ["url", "image-set", "src", "expression", "@import", "javascript"];

  var root = document.getElementById("qx-custom-root");
  var styleEl = document.getElementById("qx-custom-style");
  var parentOrigin = document.documentElement.getAttribute("data-parent") ||
    new URLSearchParams(location.search).get("origin") || "";
  // "null": the parent is the sandboxed overlay page, which has no origin to
  // name; its messages then come with the origin "null" and ours go to it
  // without one. They carry nothing but the ready and rendered words.
  var opaqueParent = parentOrigin === "null";
  if (!root || !styleEl || !(opaqueParent || /^https?:\/\/[^\/?#\\]+$/.test(parentOrigin))) return;
  var target = opaqueParent ? "*" : parentOrigin;

  function isObject(v) { return v !== null && typeof v === "object" && !Array.isArray(v); }

  function readCss(text) {
    var out = text.replace(/\/\*[\s\S]*?(\*\/|$)/g, "");
    out = out.replace(/\\([0-9a-fA-F]{1,6})[ \t\n\r\f]?|\\([\s\S])/g, function (m, hex, ch) {
      if (hex) {
        var cp = parseInt(hex, 16);
        return cp > 0 && cp <= 0x10ffff && (cp < 0xd800 || cp > 0xdfff) ? String.fromCodePoint(cp) : "\ufffd";
      }
      return ch;
    });
    return out.toLowerCase();
  }

  function cssOk(text) {
    if (typeof text !== "string" || text.length > MAX_TEXT) return false;
    var css = readCss(text);
    for (var i = 0; i < CSS_BANNED.length; i++) if (css.indexOf(CSS_BANNED[i]) >= 0) return false;
    var at = css.indexOf("url(");
    while (at >= 0) {
      var rest = css.slice(at + 4).replace(/^[\s"']+/, "");
      if (rest.indexOf("data:image/") !== 0) return false;
      at = css.indexOf("url(", at + 4);
    }
    return true;
  }

  function addressOk(value) {
    var v = String(value).trim().toLowerCase();
    if (/[\s\u0000-\u001f\u007f\\]/.test(v)) return false;
    if (v.indexOf("&") >= 0 && v.indexOf("https://") !== 0) return false;
    if (v.charAt(0) === "#") return true;
    if (/^data:image\/(png|jpeg|gif|webp|avif);/.test(v)) return true;
    if (v.indexOf("https://") === 0) return HOSTS.indexOf(v.slice(8).split(/[\/?#]/)[0]) >= 0;
    return false;
  }

  function safeValue(v) {
    if (v.length > 500 || /[\\\/*;{}<>()"'`\r\n\u2028\u2029]/.test(v)) return false;
    var lower = v.toLowerCase();
    for (var i = 0; i < VALUE_BANNED.length; i++) if (lower.indexOf(VALUE_BANNED[i]) >= 0) return false;
    return true;
  }

  function clean(node) {
    var children = Array.prototype.slice.call(node.childNodes);
    for (var i = 0; i < children.length; i++) {
      var child = children[i];
      if (child.nodeType === 8) { child.remove(); continue; }
      if (child.nodeType !== 1) continue;
      var name = String(child.localName || child.nodeName).toLowerCase();
      if (DROP.indexOf(name) >= 0 || (name === "style" && !cssOk(child.textContent))) { child.remove(); continue; }
      var attrs = Array.prototype.slice.call(child.attributes);
      for (var k = 0; k < attrs.length; k++) {
        var an = attrs[k].name.toLowerCase();
        var drop = an.indexOf("on") === 0 || DROP_ATTRS.indexOf(an) >= 0 ||
          (ADDRESS_ATTRS.indexOf(an) >= 0 && !addressOk(attrs[k].value)) ||
          (an === "style" && !cssOk("x{" + attrs[k].value + "}"));
        if (drop) child.removeAttribute(attrs[k].name);
      }
      clean(child);
    }
  }

  var filled = 0;
  function fillText(text, values) {
    return text.replace(/\{\{([A-Za-z0-9_:]+(?:\|[^{}]*)?)\}\}|\{([A-Za-z0-9_:]+)(?:\|([^{}]*))?\}/g,
      function (m, literal, name, filter) {
        if (literal !== undefined) return "{" + literal + "}";
        var v = Object.prototype.hasOwnProperty.call(values, name) ? values[name] : "";
        if (v === "" && filter !== undefined && filter.indexOf("default:") === 0) {
          v = filter.slice(8).replace(/^["']/, "").replace(/["']$/, "");
        }
        var room = Math.max(0, MAX_FILLED - filled);
        if (v.length > room) v = v.slice(0, room);
        filled += v.length;
        return v;
      });
  }

  function fill(node, values) {
    var children = Array.prototype.slice.call(node.childNodes);
    for (var i = 0; i < children.length; i++) {
      var child = children[i];
      if (child.nodeType === 3) { child.nodeValue = fillText(child.nodeValue, values); continue; }
      if (child.nodeType !== 1) continue;
      var attrs = Array.prototype.slice.call(child.attributes);
      for (var k = 0; k < attrs.length; k++) {
        var an = attrs[k].name.toLowerCase();
        if (FILL_ATTRS.indexOf(an) >= 0 || an.indexOf("data-") === 0) {
          child.setAttribute(attrs[k].name, fillText(attrs[k].value, values));
        }
      }
      if (String(child.localName).toLowerCase() !== "style") fill(child, values);
    }
  }

  var rendered = false;
  function onMessage(event) {
    if (rendered || event.source !== window.parent || event.origin !== parentOrigin) return;
    var data = event.data;
    if (!isObject(data) || data.type !== "corva-custom-alert" || !isObject(data.payload)) return;
    var p = data.payload;
    if (typeof p.html !== "string" || p.html.length > MAX_TEXT || typeof p.css !== "string" ||
        p.css.length > MAX_TEXT || !isObject(p.vars) || !isObject(p.fields)) return;
    rendered = true;
    window.removeEventListener("message", onMessage);

    var values = Object.create(null);
    Object.keys(p.vars).forEach(function (k) { if (typeof p.vars[k] === "string") values[k] = p.vars[k]; });
    Object.keys(p.fields).forEach(function (k) {
      var v = p.fields[k];
      if (!/^[a-z][a-z0-9_]{0,39}$/.test(k)) return;
      if (typeof v !== "string" && typeof v !== "number" && typeof v !== "boolean") return;
      values[k] = String(v);
      if (safeValue(values[k])) document.documentElement.style.setProperty("--field-" + k, values[k]);
    });

    styleEl.textContent = cssOk(p.css) ? p.css : "";
    var doc = new DOMParser().parseFromString("<!doctype html><body></body>", "text/html");
    doc.body.innerHTML = p.html;
    clean(doc.body);
    fill(doc.body, values);
    var nodes = Array.prototype.slice.call(doc.body.childNodes).map(function (n) { return document.adoptNode(n); });
    root.replaceChildren.apply(root, nodes);
    var id = p.alert_id === undefined || p.alert_id === null ? "" : String(p.alert_id);
    window.parent.postMessage({ type: "corva-custom-alert-rendered", id: id }, target);
  }

  window.addEventListener("message", onMessage);
  window.parent.postMessage({ type: "corva-custom-alert-ready" }, target);
})();
)JS";
  // The view refers to a string literal, so it stays valid for the life of the program. The text
  // is constant, so the host list has to be filled in on a copy. The literal ends at the first
  // closing parenthesis followed by JS and a double quote, a sequence the script itself must
  // therefore never contain.
  return kScript;
}

}  // namespace corvalith::server
