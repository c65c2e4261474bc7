/*
 * Turns a parsed module into the text of one GLSL shader. run() registers the names, works out
 * signatures and constants, translates the bodies, then checks recursion and cost before it joins
 * the pieces. Bodies are translated before the checks because translation gathers the calls and
 * node counts they use. Errors inside the Translator travel as a thrown Fail, which
 * translate_effect() turns into the same message form as a parse error.
 */
#include "ziroraraz/gpu/wgsl/wgsl_to_glsl.hpp"

#include "ziroraraz/gpu/wgsl/wgsl_translator.hpp"

namespace corvalith::ziroraraz::wgsl {

std::string Translator::run() {
  // All names are registered before any body is translated, so source order doesn't matter. The
  // maps point into m_'s lists, which mustn't change during run().
  for (const Alias& a : m_.aliases) declare(a.name, a.pos), aliases_[a.name] = &a;
  for (const ConstDecl& c : m_.consts) declare(c.name, c.pos), consts_[c.name] = ConstInfo{&c, std::nullopt, false};
  for (const Function& f : m_.functions) declare(f.name, f.pos), fns_[f.name].fn = &f;
  for (auto& [name, info] : fns_) signature(info);
  auto eff = fns_.find("effect");
  if (eff == fns_.end()) {
    fail(Pos{}, "the shader has no `fn effect(uv: vec2<f32>) -> vec4<f32>`");
  }
  {
    // Relies on fail() not returning: eff would be the end iterator here.
    const FnInfo& e = eff->second;
    if (e.params.size() != 1 || !same_type(e.params[0], vec(2)) || !same_type(e.result, vec(4))) {
      fail(e.fn->pos, "`effect` must be `fn effect(uv: vec2<f32>) -> vec4<f32>`");
    }
  }
  // Goes through unused constants as well, so their errors are reported too.
  for (const ConstDecl& c : m_.consts) (void)module_const(c.name, c.pos);
  for (const Function& f : m_.functions) translate_function(fns_[f.name]);
  // Must come before cost_of(), which follows calls without a guard against cycles.
  check_recursion();
  const long straight = cost_of("effect");
  if (straight > kMaxStraightCost) {
    fail(fns_["effect"].fn->pos, "the shader does too much for each point of the picture");
  }
  std::string out(kTemplate);
  for (const auto& [name, text] : helpers_) out += text;
  out += const_text_;
  // Prototypes go first, so a function can call one defined further down.
  for (const Function& f : m_.functions) out += prototype(fns_[f.name]) + ";\n";
  for (const Function& f : m_.functions) {
    const FnInfo& info = fns_[f.name];
    out += prototype(info) + " {\n" + info.body + "}\n";
  }
  std::string main(kMain);
  // 8 is the length of "@BUDGET@".
  main.replace(main.find("@BUDGET@"), 8, std::to_string(kLoopBudget));
  out += main;
  // Loop weights wait until now because they need the callees' costs. With 12 nodes and two calls
  // of a function costing 5, the weight is 12 + 2 * 5 = 22, kept within the two limits, and
  // replaces the loop's mark.
  for (const LoopWeight& w : weights_) {
    long weight = w.frame.nodes;
    for (const auto& [callee, times] : w.frame.calls) weight += times * cost_of(callee);
    weight = std::clamp<long>(weight, kLeastTurnCost, kLoopBudget);
    const std::string mark = "@W" + std::to_string(w.id) + "@";
    out.replace(out.find(mark), mark.size(), std::to_string(weight));
  }
  return out;
}

void Translator::declare(const std::string& name, Pos pos) {
  static const std::set<std::string> kTemplateNames = {"pic", "size", "time", "params", "f",
                                                       "image", "pick", "second", "cube", "F"};
  if (kTemplateNames.contains(name)) fail(pos, "'" + name + "' is the effect template's own name");
  // Aliases, constants and functions share one set of names.
  if (!module_names_.insert(name).second) fail(pos, "'" + name + "' is declared twice");
}

// Module constants.
Val Translator::module_const(const std::string& name, Pos use) {
  ConstInfo& c = consts_[name];
  if (c.val) return *c.val;
  // busy is still set when the work on a value comes back to its own name, as in `const a = b;
  // const b = a;`.
  if (c.busy) fail(use, "the constant '" + name + "' refers to itself");
  c.busy = true;
  // Constants are translated outside any function.
  auto saved_scopes = std::move(scopes_);
  auto saved_frames = std::move(frames_);
  scopes_.clear();
  // A fresh frame keeps the constant's nodes out of the count of whatever was being translated.
  frames_.assign(1, LoopFrame{});
  Val v = const_value(c.decl->type, *c.decl->value, c.decl->pos);
  scopes_ = std::move(saved_scopes);
  frames_ = std::move(saved_frames);
  // An abstract constant gets no GLSL line; its value is handed on as it is. Others are declared
  // once and then used by name. The line is added after the value is worked out, so constants it
  // needed come before it.
  if (!is_abstract(v.type)) {
    const_text_ += "const " + glsl_base(v.type) + " " + mangle(name) + glsl_array_suffix(v.type) + " = " + v.code + ";\n";
    v.code = mangle(name);
    v.parts.clear();
  }
  c.busy = false;
  c.val = v;
  return v;
}

Val Translator::const_value(const std::optional<TypeSyntax>& written, const Expr& e, Pos pos) {
  Val v = expr(e);
  if (!v.is_const) fail(e.pos, "a constant's value must be known when the shader is built");
  if (written) {
    const Type t = resolve(*written);
    Val out = v;
    out.code = as(v, t, e.pos);
    out.type = t;
    out.parts.clear();
    return out;
  }
  if (is_abstract(v.type) && !v.value && v.parts.empty()) return concrete_val(v, pos);
  return v;
}

void Translator::translate_function(FnInfo& info) {
  const Function& f = *info.fn;
  current_fn_ = f.name;
  body_.clear();
  indent_ = 1;
  frames_.assign(1, LoopFrame{});
  scopes_.clear();
  scopes_.emplace_back();
  for (std::size_t i = 0; i < f.params.size(); ++i) {
    add_local(f.params[i].name, f.params[i].pos, Local{Local::Kind::Param, Val{info.params[i], mangle(f.params[i].name)}});
  }
  for (const StmtPtr& s : f.body) statement(*s);
  if (info.result.kind != Type::Kind::Void) {
    if (falls_through(f.body)) fail(f.pos, "'" + f.name + "' can reach its end without returning a value");
    // A loop its budget ended leaves here: the point gets zero.
    line("return " + zero(info.result) + ";");
  }
  scopes_.clear();
  info.body = body_;
  // The outermost frame holds what cost_of() adds up for the function.
  info.frame = frames_.front();
  info.done = true;
}

void Translator::check_recursion() {
  std::map<std::string, int> state;
  std::function<void(const std::string&)> visit = [&](const std::string& fn) {
    state[fn] = 1;
    for (const std::string& callee : calls_[fn]) {
      // State 1 means still on the current path, 2 finished. If a calls b and b calls a, a is at 1
      // when b reaches it.
      if (state[callee] == 1) fail(fns_[callee].fn->pos, "'" + callee + "' calls itself, which WGSL forbids");
      if (state[callee] == 0) visit(callee);
    }
    state[fn] = 2;
  };
  for (const Function& f : m_.functions) {
    if (state[f.name] == 0) visit(f.name);
  }
}

// Own nodes plus calls times callee cost, remembered by name. The cap stops costs multiplying
// along a chain of calls, and a capped total is still over the limit run() tests.
long Translator::cost_of(const std::string& fn) {
  if (auto it = costs_.find(fn); it != costs_.end()) return it->second;
  const FnInfo& info = fns_[fn];
  long total = info.frame.nodes;
  for (const auto& [callee, times] : info.frame.calls) {
    total += times * cost_of(callee);
    if (total > kMaxStraightCost * 4) break;
  }
  total = std::min(total, kMaxStraightCost * 4);
  costs_[fn] = total;
  return total;
}

namespace {

std::string where(const Error& e) {
  return "wgsl:" + std::to_string(e.pos.line) + ":" + std::to_string(e.pos.col) + ": " + e.text;
}

}  // namespace

std::expected<std::string, std::string> translate_effect(std::string_view text) {
  auto module = parse_wgsl(text);
  if (!module) return std::unexpected(where(module.error()));
  try {
    return Translator(*module).run();
  } catch (const Fail& f) {
    return std::unexpected(where(f.error));
  }
}

}  // namespace corvalith::ziroraraz::wgsl
