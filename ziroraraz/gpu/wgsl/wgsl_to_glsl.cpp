#include "ziroraraz/gpu/wgsl/wgsl_to_glsl.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "ziroraraz/gpu/wgsl/wgsl_parse.hpp"
#include "ziroraraz/gpu/wgsl/wgsl_types.hpp"

namespace corvalith::ziroraraz::wgsl {

namespace {

// What the effect template gives every effect, as GLSL.
constexpr std::string_view kTemplate = R"(#version 450
#extension GL_EXT_samplerless_texture_functions : require
layout(set = 0, binding = 0) uniform F {
  vec2 size;
  vec2 out_size;
  float pad;
  float p0;
  float p1;
  float p2;
  float p3;
  float p4;
  float p5;
  float _pad;
  vec4 color;
  vec4 q;
  vec4 r;
  mat4 m;
} f;
layout(set = 0, binding = 1) uniform texture2D image;
layout(set = 0, binding = 2) uniform sampler pick;
layout(set = 0, binding = 3) uniform texture2D second;
layout(set = 0, binding = 4) uniform texture3D cube;
layout(location = 0) in vec2 fx_uv;
layout(location = 0) out vec4 fx_out;
int fx_budget;
vec4 fx_pic(vec2 uv) {
  vec4 c = textureLod(sampler2D(image, pick), clamp(uv, 0.0, 1.0), 0.0);
  return c.a > 0.0 ? vec4(c.rgb / c.a, c.a) : vec4(0.0);
}
vec2 fx_size() { return f.size; }
float fx_time() { return f.p0; }
vec4 fx_params() { return f.q; }
)";

constexpr std::string_view kMain = R"(void main() {
  fx_budget = @BUDGET@;
  vec4 c = clamp(u0effect(fx_uv), 0.0, 1.0);
  fx_out = vec4(c.rgb * c.a, c.a);
}
)";

struct Fail {
  Error error;
};

// A translated expression: its type, its GLSL text, and what is known of it when
// the shader is built.
struct Val {
  Type type;
  std::string code;
  bool is_const = false;
  std::optional<std::vector<double>> value;  // components of a known scalar or vector
  std::vector<Val> parts;                     // an abstract constructor's arguments
  bool lvalue = false;
  bool swizzle = false;  // several components picked at once: never assigned to
};

// The user's names in GLSL: "u0" first, and each '_' written "_0", so no name can
// be a GLSL word, hold GLSL's reserved "__", or meet the template's "fx_" names.
std::string mangle(const std::string& name) {
  std::string out = "u0";
  for (char ch : name) {
    out.push_back(ch);
    if (ch == '_') out.push_back('0');
  }
  return out;
}

Type f32() { return Type::scalar_of(Scalar::F32); }
Type u32() { return Type::scalar_of(Scalar::U32); }
Type boolean() { return Type::scalar_of(Scalar::Bool); }
Type vec(int n, Scalar s = Scalar::F32) { return Type::vector_of(s, n); }

int width_of(const Type& t) { return t.is_vector() ? t.n : 1; }

struct Local {
  enum class Kind : std::uint8_t { Let, Var, Const, Param };
  Kind kind;
  Val val;  // code is the GLSL name, or a constant's whole value
};

struct LoopFrame {
  long nodes = 0;
  std::map<std::string, long> calls;
};

struct FnInfo {
  const Function* fn = nullptr;
  std::vector<Type> params;
  Type result;
  std::string body;
  LoopFrame frame;
  bool done = false;
};

struct ConstInfo {
  const ConstDecl* decl = nullptr;
  std::optional<Val> val;
  bool busy = false;
};

struct LoopWeight {
  std::string fn;
  int id = 0;
  LoopFrame frame;
};

struct Breakable {
  bool is_loop = false;
  bool wrapped = false;  // a loop with a continuing block: `continue` leaves a do-while
  std::string break_flag;
};

class Translator {
 public:
  explicit Translator(const Module& m) : m_(m) {}

  std::string run() {
    for (const Alias& a : m_.aliases) declare(a.name, a.pos), aliases_[a.name] = &a;
    for (const ConstDecl& c : m_.consts) declare(c.name, c.pos), consts_[c.name] = ConstInfo{&c, std::nullopt, false};
    for (const Function& f : m_.functions) declare(f.name, f.pos), fns_[f.name].fn = &f;
    for (auto& [name, info] : fns_) signature(info);
    auto eff = fns_.find("effect");
    if (eff == fns_.end()) {
      fail(Pos{}, "the shader has no `fn effect(uv: vec2<f32>) -> vec4<f32>`");
    }
    {
      const FnInfo& e = eff->second;
      if (e.params.size() != 1 || !same_type(e.params[0], vec(2)) || !same_type(e.result, vec(4))) {
        fail(e.fn->pos, "`effect` must be `fn effect(uv: vec2<f32>) -> vec4<f32>`");
      }
    }
    for (const ConstDecl& c : m_.consts) (void)module_const(c.name, c.pos);
    for (const Function& f : m_.functions) translate_function(fns_[f.name]);
    check_recursion();
    const long straight = cost_of("effect");
    if (straight > kMaxStraightCost) {
      fail(fns_["effect"].fn->pos, "the shader does too much for each point of the picture");
    }
    std::string out(kTemplate);
    for (const auto& [name, text] : helpers_) out += text;
    out += const_text_;
    for (const Function& f : m_.functions) out += prototype(fns_[f.name]) + ";\n";
    for (const Function& f : m_.functions) {
      const FnInfo& info = fns_[f.name];
      out += prototype(info) + " {\n" + info.body + "}\n";
    }
    std::string main(kMain);
    main.replace(main.find("@BUDGET@"), 8, std::to_string(kLoopBudget));
    out += main;
    for (const LoopWeight& w : weights_) {
      long weight = w.frame.nodes;
      for (const auto& [callee, times] : w.frame.calls) weight += times * cost_of(callee);
      weight = std::clamp<long>(weight, kLeastTurnCost, kLoopBudget);
      const std::string mark = "@W" + std::to_string(w.id) + "@";
      out.replace(out.find(mark), mark.size(), std::to_string(weight));
    }
    return out;
  }

 private:
  [[noreturn]] void fail(Pos pos, std::string text) { throw Fail{Error{pos, std::move(text)}}; }

  void declare(const std::string& name, Pos pos) {
    static const std::set<std::string> kTemplateNames = {"pic", "size", "time", "params", "f",
                                                         "image", "pick", "second", "cube", "F"};
    if (kTemplateNames.contains(name)) fail(pos, "'" + name + "' is the effect template's own name");
    if (!module_names_.insert(name).second) fail(pos, "'" + name + "' is declared twice");
  }

  // Types.
  Type resolve(const TypeSyntax& t) {
    auto scalar_named = [&](const std::string& n) -> std::optional<Scalar> {
      if (n == "f32") return Scalar::F32;
      if (n == "i32") return Scalar::I32;
      if (n == "u32") return Scalar::U32;
      if (n == "bool") return Scalar::Bool;
      return std::nullopt;
    };
    const std::string& n = t.name;
    if (auto s = scalar_named(n)) {
      if (!t.args.empty()) fail(t.pos, "'" + n + "' takes no template arguments");
      return Type::scalar_of(*s);
    }
    if (n == "f16" || (n.size() == 5 && n.starts_with("vec") && n[4] == 'h') ||
        (n.starts_with("mat") && n.ends_with("h"))) {
      fail(t.pos, "16-bit floats aren't taken in a shader effect");
    }
    if (n.size() >= 4 && n.starts_with("vec") && n[3] >= '2' && n[3] <= '4') {
      const int size = n[3] - '0';
      if (n.size() == 4) {
        if (t.args.size() != 1) fail(t.pos, n + " needs its element type: " + n + "<f32>");
        const Type e = resolve(t.args[0]);
        if (!e.is_scalar()) fail(t.pos, "a vector's elements are scalars");
        return vec(size, e.scalar);
      }
      if (n.size() == 5 && t.args.empty()) {
        switch (n[4]) {
          case 'f': return vec(size, Scalar::F32);
          case 'i': return vec(size, Scalar::I32);
          case 'u': return vec(size, Scalar::U32);
          default: break;
        }
      }
    }
    if (n.size() >= 6 && n.starts_with("mat") && n[4] == 'x' && n[3] >= '2' && n[3] <= '4' && n[5] >= '2' &&
        n[5] <= '4') {
      const int cols = n[3] - '0', rows = n[5] - '0';
      if (n.size() == 6) {
        if (t.args.size() != 1 || !same_type(resolve(t.args[0]), f32())) {
          fail(t.pos, n + " needs f32 elements: " + n + "<f32>");
        }
        return Type::matrix_of(cols, rows);
      }
      if (n.size() == 7 && n[6] == 'f' && t.args.empty()) return Type::matrix_of(cols, rows);
    }
    if (n == "array") {
      if (t.args.size() != 1) fail(t.pos, "array needs its element type");
      if (!t.count) fail(t.pos, "arrays need a fixed size here: array<T, N>");
      const Type e = resolve(t.args[0]);
      if (e.kind != Type::Kind::Scalar && e.kind != Type::Kind::Vector && e.kind != Type::Kind::Matrix &&
          e.kind != Type::Kind::Array) {
        fail(t.pos, "an array can't hold " + wgsl_name(e));
      }
      const Val count = expr(*t.count);
      if (!count.is_const || !count.value || !count.type.is_scalar() || !is_int_scalar(count.type.scalar)) {
        fail(t.count->pos, "an array's size must be an integer constant");
      }
      const double c = (*count.value)[0];
      if (c < 1) fail(t.count->pos, "an array's size must be at least 1");
      Type a = Type::array_of(e, static_cast<std::uint32_t>(std::min(c, 1e9)));
      if (element_count(a) > kMaxArrayElements) {
        fail(t.pos, "an array of more than " + std::to_string(kMaxArrayElements) + " elements is too big here");
      }
      return a;
    }
    if (n == "ptr") fail(t.pos, "pointers aren't taken in a shader effect");
    if (n == "atomic") fail(t.pos, "atomics aren't taken in a shader effect");
    if (n.starts_with("texture") || n == "sampler" || n == "sampler_comparison") {
      fail(t.pos, "textures and samplers can't be declared here: use image, second, cube and pick");
    }
    if (auto a = aliases_.find(n); a != aliases_.end()) {
      if (!t.args.empty()) fail(t.pos, "'" + n + "' takes no template arguments");
      if (alias_busy_.contains(n)) fail(t.pos, "the alias '" + n + "' refers to itself");
      alias_busy_.insert(n);
      Type out = resolve(a->second->type);
      alias_busy_.erase(n);
      return out;
    }
    fail(t.pos, "unknown type '" + n + "'");
  }

  void signature(FnInfo& info) {
    for (const Param& p : info.fn->params) {
      const Type t = resolve(p.type);
      if (t.kind != Type::Kind::Scalar && t.kind != Type::Kind::Vector && t.kind != Type::Kind::Matrix &&
          t.kind != Type::Kind::Array) {
        fail(p.pos, "a parameter can't be " + wgsl_name(t));
      }
      info.params.push_back(t);
    }
    info.result = info.fn->result ? resolve(*info.fn->result) : Type{};
  }

  std::string prototype(const FnInfo& info) {
    std::string s = (info.result.kind == Type::Kind::Void ? std::string("void") : glsl_decl_type(info.result)) +
                    " " + mangle(info.fn->name) + "(";
    for (std::size_t i = 0; i < info.params.size(); ++i) {
      if (i) s += ", ";
      s += glsl_base(info.params[i]) + " " + mangle(info.fn->params[i].name) + glsl_array_suffix(info.params[i]);
    }
    return s + ")";
  }

  static std::string glsl_base(const Type& t) {
    const Type* inner = &t;
    while (inner->kind == Type::Kind::Array) inner = inner->elem.get();
    return glsl_name(*inner);
  }
  static std::string glsl_decl_type(const Type& t) { return glsl_name(t); }

  // Literals.
  std::string literal(double v, Scalar s, Pos pos) {
    switch (s) {
      case Scalar::Bool: return v != 0 ? "true" : "false";
      case Scalar::F32:
      case Scalar::AbstractFloat: {
        if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) {
          fail(pos, "the number is out of f32's range");
        }
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.9g", v);
        std::string t = buf;
        if (t.find_first_of(".e") == std::string::npos) t += ".0";
        return v < 0 ? "(" + t + ")" : t;
      }
      case Scalar::I32:
      case Scalar::AbstractInt: {
        if (v < -2147483648.0 || v > 2147483647.0) fail(pos, "the number is out of i32's range");
        if (v == -2147483648.0) return "(-2147483647 - 1)";
        const long long i = static_cast<long long>(v);
        return i < 0 ? "(" + std::to_string(i) + ")" : std::to_string(i);
      }
      case Scalar::U32:
        if (v < 0 || v > 4294967295.0) fail(pos, "the number is out of u32's range");
        return std::to_string(static_cast<unsigned long long>(v)) + "u";
    }
    return "0";
  }

  // A value as the given type (the same, or an abstract one made concrete).
  std::string print(const Type& to, const std::vector<double>& vals, Pos pos) {
    if (to.is_scalar()) return literal(vals[0], to.scalar, pos);
    std::string s = glsl_name(to) + "(";
    for (std::size_t i = 0; i < vals.size(); ++i) s += (i ? ", " : "") + literal(vals[i], to.scalar, pos);
    return s + ")";
  }

  std::string as(const Val& v, const Type& to, Pos pos) {
    if (same_type(v.type, to)) return v.code.empty() && v.value ? print(concrete(to), *v.value, pos) : v.code;
    if (!converts(v.type, to)) fail(pos, "expected " + wgsl_name(to) + ", found " + wgsl_name(v.type));
    if (v.value && (to.is_scalar() || to.is_vector())) return print(to, *v.value, pos);
    if (to.kind == Type::Kind::Array && !v.parts.empty()) {
      std::string s = glsl_name(to) + "(";
      for (std::size_t i = 0; i < v.parts.size(); ++i) s += (i ? ", " : "") + as(v.parts[i], *to.elem, pos);
      return s + ")";
    }
    if (to.kind == Type::Kind::Array) return v.code;  // abstract elements already emitted concretely
    return glsl_name(to) + "(" + v.code + ")";
  }

  Val concrete_val(const Val& v, Pos pos) {
    if (!is_abstract(v.type)) return v;
    Val out = v;
    out.type = concrete(v.type);
    out.code = as(v, out.type, pos);
    out.parts.clear();
    return out;
  }

  // Costs of the work a point does.
  void cost(long n) { frames_.back().nodes += n; }

  // Module constants.
  Val module_const(const std::string& name, Pos use) {
    ConstInfo& c = consts_[name];
    if (c.val) return *c.val;
    if (c.busy) fail(use, "the constant '" + name + "' refers to itself");
    c.busy = true;
    // Constants are translated outside any function.
    auto saved_scopes = std::move(scopes_);
    auto saved_frames = std::move(frames_);
    scopes_.clear();
    frames_.assign(1, LoopFrame{});
    Val v = const_value(c.decl->type, *c.decl->value, c.decl->pos);
    scopes_ = std::move(saved_scopes);
    frames_ = std::move(saved_frames);
    if (!is_abstract(v.type)) {
      const_text_ += "const " + glsl_base(v.type) + " " + mangle(name) + glsl_array_suffix(v.type) + " = " + v.code + ";\n";
      v.code = mangle(name);
      v.parts.clear();
    }
    c.busy = false;
    c.val = v;
    return v;
  }

  Val const_value(const std::optional<TypeSyntax>& written, const Expr& e, Pos pos) {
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

  // Names.
  const Local* find_local(const std::string& name) const {
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
      if (auto f = it->find(name); f != it->end()) return &f->second;
    }
    return nullptr;
  }

  void add_local(const std::string& name, Pos pos, Local local) {
    if (name.starts_with("__")) fail(pos, "names can't start with '__'");
    if (!scopes_.back().emplace(name, std::move(local)).second) {
      fail(pos, "'" + name + "' is declared twice in this scope");
    }
  }

  Val ident(const Expr& e) {
    cost(1);
    if (const Local* l = find_local(e.text)) {
      Val v = l->val;
      v.lvalue = l->kind == Local::Kind::Var;
      return v;
    }
    if (consts_.contains(e.text)) return module_const(e.text, e.pos);
    if (e.text == "f") return Val{Type::of(Type::Kind::Uniforms), "f"};
    if (e.text == "image" || e.text == "second") return Val{Type::of(Type::Kind::Texture2D), e.text};
    if (e.text == "cube") return Val{Type::of(Type::Kind::Texture3D), "cube"};
    if (e.text == "pick") return Val{Type::of(Type::Kind::Sampler), "pick"};
    if (fns_.contains(e.text)) fail(e.pos, "'" + e.text + "' is a function: call it");
    fail(e.pos, "unknown name '" + e.text + "'");
  }

  // Expressions.
  Val expr(const Expr& e) {
    switch (e.kind) {
      case Expr::Kind::Int: return int_literal(e);
      case Expr::Kind::Float: return float_literal(e);
      case Expr::Kind::Bool: {
        cost(1);
        Val v{boolean(), e.text, true, std::vector<double>{e.text == "true" ? 1.0 : 0.0}};
        return v;
      }
      case Expr::Kind::Ident: return ident(e);
      case Expr::Kind::Member: return member(e);
      case Expr::Kind::Index: return index(e);
      case Expr::Kind::Unary: return unary(e);
      case Expr::Kind::Binary: return binary(e);
      case Expr::Kind::Call: return call(e);
    }
    fail(e.pos, "unexpected expression");
  }

  Val int_literal(const Expr& e) {
    cost(1);
    std::string t = e.text;
    Scalar s = Scalar::AbstractInt;
    if (t.back() == 'i') s = Scalar::I32, t.pop_back();
    else if (t.back() == 'u') s = Scalar::U32, t.pop_back();
    const bool hex = t.size() > 2 && (t[1] == 'x' || t[1] == 'X');
    long double v = 0;
    for (std::size_t i = hex ? 2 : 0; i < t.size(); ++i) {
      const char ch = t[i];
      const int d = std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : std::tolower(ch) - 'a' + 10;
      v = v * (hex ? 16 : 10) + d;
      if (v > 9.3e18L) fail(e.pos, "the number is too big");
    }
    Val out{Type::scalar_of(s), "", true, std::vector<double>{static_cast<double>(v)}};
    out.code = literal(static_cast<double>(v), s, e.pos);
    return out;
  }

  Val float_literal(const Expr& e) {
    cost(1);
    std::string t = e.text;
    Scalar s = Scalar::AbstractFloat;
    if (t.back() == 'f') s = Scalar::F32, t.pop_back();
    const double v = std::strtod(t.c_str(), nullptr);
    Val out{Type::scalar_of(s), "", true, std::vector<double>{v}};
    out.code = literal(v, s, e.pos);
    return out;
  }

  Val member(const Expr& e) {
    cost(1);
    const Val base = expr(*e.args[0]);
    if (base.type.kind == Type::Kind::Uniforms) {
      static const std::map<std::string, Type> kFields = {
          {"size", vec(2)}, {"out_size", vec(2)}, {"pad", f32()},   {"p0", f32()}, {"p1", f32()},
          {"p2", f32()},    {"p3", f32()},        {"p4", f32()},    {"p5", f32()}, {"_pad", f32()},
          {"color", vec(4)}, {"q", vec(4)},       {"r", vec(4)},    {"m", Type::matrix_of(4, 4)}};
      auto it = kFields.find(e.text);
      if (it == kFields.end()) fail(e.pos, "F has no member '" + e.text + "'");
      return Val{it->second, "f." + e.text};
    }
    if (!base.type.is_vector()) fail(e.pos, wgsl_name(base.type) + " has no member '" + e.text + "'");
    const std::string& sw = e.text;
    if (sw.size() > 4) fail(e.pos, "a swizzle picks at most 4 components");
    const std::string xyzw = "xyzw", rgba = "rgba";
    const std::string& set = xyzw.find(sw[0]) != std::string::npos ? xyzw : rgba;
    std::vector<int> picks;
    for (char ch : sw) {
      const auto at = set.find(ch);
      if (at == std::string::npos) fail(e.pos, "'" + sw + "' isn't a swizzle of " + wgsl_name(base.type));
      if (static_cast<int>(at) >= base.type.n) fail(e.pos, "'" + sw + "' reaches past " + wgsl_name(base.type));
      picks.push_back(static_cast<int>(at));
    }
    Val out;
    out.type = picks.size() == 1 ? Type::scalar_of(base.type.scalar)
                                 : vec(static_cast<int>(picks.size()), base.type.scalar);
    std::string code_set;
    for (int p : picks) code_set.push_back(xyzw[static_cast<std::size_t>(p)]);
    const Val shown = is_abstract(base.type) ? concrete_val(base, e.pos) : base;
    out.code = shown.code + "." + code_set;
    out.is_const = base.is_const;
    if (base.value) {
      std::vector<double> vals;
      for (int p : picks) vals.push_back((*base.value)[static_cast<std::size_t>(p)]);
      out.value = vals;
      if (is_abstract(base.type)) out.code = as(Val{out.type, "", true, vals}, concrete(out.type), e.pos);
    }
    if (is_abstract(base.type) && !base.value) out.type = concrete(out.type);
    out.lvalue = base.lvalue;
    out.swizzle = picks.size() > 1;
    return out;
  }

  Val index(const Expr& e) {
    cost(1);
    const Val base = expr(*e.args[0]);
    const Val idx = expr(*e.args[1]);
    if (!idx.type.is_scalar() || !is_int_scalar(idx.type.scalar)) fail(e.args[1]->pos, "an index must be an integer");
    std::uint32_t size = 0;
    Type elem;
    if (base.type.kind == Type::Kind::Array) {
      size = base.type.count, elem = *base.type.elem;
    } else if (base.type.is_vector()) {
      size = static_cast<std::uint32_t>(base.type.n), elem = Type::scalar_of(base.type.scalar);
    } else if (base.type.kind == Type::Kind::Matrix) {
      size = static_cast<std::uint32_t>(base.type.cols), elem = vec(base.type.n);
    } else {
      fail(e.pos, wgsl_name(base.type) + " can't be indexed");
    }
    const bool abstract = is_abstract(base.type);
    if (abstract && idx.value) {
      const double i = (*idx.value)[0];
      if (i < 0 || i >= size) fail(e.args[1]->pos, "the index " + std::to_string(static_cast<long long>(i)) +
                                                       " is out of bounds of " + wgsl_name(base.type));
      const auto at = static_cast<std::size_t>(i);
      if (base.type.kind == Type::Kind::Array && at < base.parts.size()) return base.parts[at];
      if (base.type.is_vector() && base.value) {
        const std::vector<double> one{(*base.value)[at]};
        return Val{elem, print(concrete(elem), one, e.pos), true, one};
      }
    }
    const Val shown = abstract ? concrete_val(base, e.pos) : base;
    Val out;
    out.type = abstract ? concrete(elem) : elem;
    if (idx.value) {
      const double i = (*idx.value)[0];
      if (i < 0 || i >= size) fail(e.args[1]->pos, "the index " + std::to_string(static_cast<long long>(i)) +
                                                       " is out of bounds of " + wgsl_name(base.type));
      out.code = shown.code + "[" + std::to_string(static_cast<long long>(i)) + "]";
      if (base.value && base.type.is_vector()) out.value = std::vector<double>{(*base.value)[static_cast<std::size_t>(i)]};
    } else {
      // Clamped: a point never reads or writes outside the array.
      out.code = shown.code + "[clamp(int(" + idx.code + "), 0, " + std::to_string(size - 1) + ")]";
    }
    out.is_const = base.is_const && idx.is_const;
    out.lvalue = base.lvalue;
    return out;
  }

  Val unary(const Expr& e) {
    cost(1);
    const Val a = expr(*e.args[0]);
    const std::string& op = e.text;
    Val out;
    out.type = a.type;
    out.is_const = a.is_const;
    if (op == "!") {
      if (!a.type.is_numeric_or_bool() || a.type.scalar != Scalar::Bool) fail(e.pos, "'!' takes a bool");
      out.code = a.type.is_vector() ? "not(" + a.code + ")" : "(!" + a.code + ")";
      if (a.value) {
        out.value = *a.value;
        for (double& v : *out.value) v = v != 0 ? 0 : 1;
      }
      return out;
    }
    if (!a.type.is_numeric_or_bool() || a.type.scalar == Scalar::Bool) {
      if (!(op == "-" && a.type.kind == Type::Kind::Matrix)) fail(e.pos, "'" + op + "' takes a number");
    }
    if (op == "~") {
      if (!is_int_scalar(a.type.scalar)) fail(e.pos, "'~' takes an integer");
      const Val c = concrete_val(a, e.pos);
      out = c;
      out.code = "(~" + c.code + ")";
      out.value.reset();
      out.lvalue = false;
      return out;
    }
    if (a.type.scalar == Scalar::U32) fail(e.pos, "'-' doesn't take u32");
    if (a.value) {
      out.value = *a.value;
      for (double& v : *out.value) v = -v;
      out.parts = a.parts;
      if (is_abstract(a.type)) {
        out.code = as(out, concrete(out.type), e.pos);
        return out;
      }
    }
    out.code = "(-" + (is_abstract(a.type) ? as(a, concrete(a.type), e.pos) : a.code) + ")";
    return out;
  }

  // The common element scalar of two operands, abstract ones taking the other's.
  std::optional<Scalar> common(Scalar a, Scalar b) {
    if (a == b) return a;
    const bool aa = a == Scalar::AbstractInt || a == Scalar::AbstractFloat;
    const bool ba = b == Scalar::AbstractInt || b == Scalar::AbstractFloat;
    if (aa && ba) return Scalar::AbstractFloat;
    if (aa && (a == Scalar::AbstractInt || is_float_scalar(b)) && b != Scalar::Bool) return b;
    if (ba && (b == Scalar::AbstractInt || is_float_scalar(a)) && a != Scalar::Bool) return a;
    return std::nullopt;
  }

  std::string helper(const std::string& name, const std::string& text) {
    helpers_.emplace(name, text);
    return name;
  }

  std::string float_mod(const Type& t) {
    const std::string g = glsl_name(t);
    return helper("fx_fmod_" + g, g + " fx_fmod_" + g + "(" + g + " a, " + g + " b) { return a - b * trunc(a / b); }\n");
  }

  // WGSL's integer division and remainder: by zero, or the lowest i32 by -1, they
  // give the dividend and 0.
  std::string int_div(const Type& t, bool remainder) {
    const std::string g = glsl_name(t);
    const bool is_signed = t.scalar == Scalar::I32;
    const std::string name = std::string(remainder ? "fx_irem_" : "fx_idiv_") + g;
    std::string bad, safe;
    if (t.is_scalar()) {
      bad = is_signed ? "b == 0 || (a == (-2147483647 - 1) && b == -1)" : "b == 0u";
      const std::string one = is_signed ? "1" : "1u";
      const std::string body = remainder ? "a - d * (a / d)" : "a / d";
      return helper(name, g + " " + name + "(" + g + " a, " + g + " b) { bool bad = " + bad + "; " + g +
                              " d = bad ? " + one + " : b; return bad ? " + (remainder ? g + "(0)" : "a") + " : " +
                              body + "; }\n");
    }
    const std::string bv = "bvec" + std::to_string(t.n), uv = "uvec" + std::to_string(t.n);
    bad = is_signed ? bv + "(" + uv + "(equal(b, " + g + "(0))) | (" + uv + "(equal(a, " + g +
                          "(-2147483647 - 1))) & " + uv + "(equal(b, " + g + "(-1)))))"
                    : "equal(b, " + g + "(0u))";
    const std::string body = remainder ? "a - d * (a / d)" : "a / d";
    return helper(name, g + " " + name + "(" + g + " a, " + g + " b) { " + bv + " bad = " + bad + "; " + g +
                            " d = mix(b, " + g + "(1), bad); return mix(" + body + ", " +
                            (remainder ? g + "(0)" : "a") + ", bad); }\n");
  }

  std::optional<std::vector<double>> fold(const std::string& op, const Val& a, const Val& b, Scalar s,
                                          int width, Pos pos) {
    if (!a.value || !b.value) return std::nullopt;
    std::vector<double> out;
    const bool integer = is_int_scalar(s);
    for (int i = 0; i < width; ++i) {
      const double x = (*a.value)[a.value->size() == 1 ? 0 : static_cast<std::size_t>(i)];
      const double y = (*b.value)[b.value->size() == 1 ? 0 : static_cast<std::size_t>(i)];
      double r = 0;
      if (op == "+") r = x + y;
      else if (op == "-") r = x - y;
      else if (op == "*") r = x * y;
      else if (op == "/") {
        if (integer && y == 0) fail(pos, "division by zero");
        r = integer ? std::trunc(x / y) : x / y;
      } else if (op == "%") {
        if (integer && y == 0) fail(pos, "division by zero");
        r = x - y * std::trunc(x / y);
      } else if (op == "<") r = x < y;
      else if (op == ">") r = x > y;
      else if (op == "<=") r = x <= y;
      else if (op == ">=") r = x >= y;
      else if (op == "==") r = x == y;
      else if (op == "!=") r = x != y;
      else if (op == "&&") r = x != 0 && y != 0;
      else if (op == "||") r = x != 0 || y != 0;
      else return std::nullopt;
      if (s == Scalar::AbstractInt && std::fabs(r) > 9.2e18) fail(pos, "the constant overflows");
      out.push_back(r);
    }
    return out;
  }

  Val binary(const Expr& e) {
    cost(1);
    const Val a = expr(*e.args[0]);
    const Val b = expr(*e.args[1]);
    const std::string& op = e.text;
    const Pos pos = e.pos;
    auto mismatch = [&]() {
      fail(pos, "'" + op + "' can't take " + wgsl_name(a.type) + " and " + wgsl_name(b.type));
    };
    Val out;
    out.is_const = a.is_const && b.is_const;

    if (op == "&&" || op == "||") {
      if (!same_type(a.type, boolean()) || !same_type(b.type, boolean())) mismatch();
      out.type = boolean();
      out.code = "(" + a.code + " " + op + " " + b.code + ")";
      out.value = fold(op, a, b, Scalar::Bool, 1, pos);
      return out;
    }

    // Matrices.
    if (a.type.kind == Type::Kind::Matrix || b.type.kind == Type::Kind::Matrix) {
      const Type ta = concrete(a.type), tb = concrete(b.type);
      const std::string ca = as(a, ta, pos), cb = as(b, tb, pos);
      if ((op == "+" || op == "-") && same_type(ta, tb)) {
        out.type = ta;
      } else if (op == "*") {
        if (ta.kind == Type::Kind::Matrix && tb.kind == Type::Kind::Matrix && ta.cols == tb.n) {
          out.type = Type::matrix_of(tb.cols, ta.n);
        } else if (ta.kind == Type::Kind::Matrix && tb.is_vector() && tb.scalar == Scalar::F32 && tb.n == ta.cols) {
          out.type = vec(ta.n);
        } else if (tb.kind == Type::Kind::Matrix && ta.is_vector() && ta.scalar == Scalar::F32 && ta.n == tb.n) {
          out.type = vec(tb.cols);
        } else if (ta.kind == Type::Kind::Matrix && same_type(tb, f32())) {
          out.type = ta;
        } else if (tb.kind == Type::Kind::Matrix && same_type(ta, f32())) {
          out.type = tb;
        } else {
          mismatch();
        }
      } else {
        mismatch();
      }
      out.code = "(" + ca + " " + op + " " + cb + ")";
      return out;
    }

    if (!a.type.is_numeric_or_bool() || !b.type.is_numeric_or_bool()) mismatch();
    const auto s = common(a.type.scalar, b.type.scalar);
    if (!s) mismatch();
    const int wa = width_of(a.type), wb = width_of(b.type);

    if (op == "<<" || op == ">>") {
      if (!is_int_scalar(a.type.scalar) || !is_int_scalar(b.type.scalar) || wa != wb) mismatch();
      if (b.type.scalar != Scalar::U32 && b.type.scalar != Scalar::AbstractInt) mismatch();
      Type ta = concrete(a.type);
      const std::string ca = as(a, ta, pos);
      const std::string cb = as(b, with_scalar(b.type, Scalar::U32), pos);
      if (b.value) {
        for (double v : *b.value) {
          if (v < 0 || v >= 32) fail(pos, "a shift by " + std::to_string(static_cast<long long>(v)) + " bits is too far");
        }
      }
      out.type = ta;
      const std::string mask = wb == 1 ? "31u" : "uvec" + std::to_string(wb) + "(31u)";
      out.code = "(" + ca + " " + op + " (" + cb + " & " + mask + "))";
      return out;
    }

    const bool compare = op == "<" || op == ">" || op == "<=" || op == ">=" || op == "==" || op == "!=";
    const bool arithmetic = op == "+" || op == "-" || op == "*" || op == "/" || op == "%";
    const bool bitwise = op == "&" || op == "|" || op == "^";
    if (!compare && !arithmetic && !bitwise) mismatch();
    if (wa != wb && !(arithmetic && (wa == 1 || wb == 1))) mismatch();
    if (compare && wa != wb) mismatch();
    if (*s == Scalar::Bool && !(bitwise || op == "==" || op == "!=")) mismatch();
    if (bitwise && !(is_int_scalar(*s) || *s == Scalar::Bool)) mismatch();
    if (compare && (op != "==" && op != "!=") && *s == Scalar::Bool) mismatch();

    const int width = std::max(wa, wb);
    const Type result_elem_shape = width == 1 ? Type::scalar_of(*s) : vec(width, *s);
    const Type ta = with_scalar(a.type, *s), tb = with_scalar(b.type, *s);
    const bool abstract = *s == Scalar::AbstractInt || *s == Scalar::AbstractFloat;
    out.type = compare ? (width == 1 ? boolean() : vec(width, Scalar::Bool)) : result_elem_shape;

    auto folded = fold(op, Val{ta, "", false, a.value}, Val{tb, "", false, b.value}, *s, width, pos);
    if (abstract) {
      // Abstract on both sides: known values, or the concrete form's code.
      if (folded) {
        out.value = folded;
        if (!compare) {
          out.code = as(Val{out.type, "", true, folded}, concrete(out.type), pos);
          return out;
        }
        out.code = print(out.type, *folded, pos);
        return out;
      }
      out.type = concrete(out.type);
    } else if (folded) {
      out.value = folded;
    }
    const Type cta = concrete(ta), ctb = concrete(tb);
    std::string ca = as(Val{a.type, a.code, a.is_const, a.value, a.parts}, cta, pos);
    std::string cb = as(Val{b.type, b.code, b.is_const, b.value, b.parts}, ctb, pos);
    const Scalar cs = concrete(Type::scalar_of(*s)).scalar;

    if (compare) {
      if (width == 1) {
        out.code = "(" + ca + " " + op + " " + cb + ")";
      } else {
        static const std::map<std::string, std::string> kVec = {{"<", "lessThan"},      {">", "greaterThan"},
                                                                {"<=", "lessThanEqual"}, {">=", "greaterThanEqual"},
                                                                {"==", "equal"},         {"!=", "notEqual"}};
        out.code = kVec.at(op) + "(" + ca + ", " + cb + ")";
      }
      return out;
    }
    if (bitwise && cs == Scalar::Bool) {
      if (width == 1) {
        out.code = op == "&" ? "(" + ca + " && " + cb + ")" : op == "|" ? "(" + ca + " || " + cb + ")"
                                                                       : "(" + ca + " != " + cb + ")";
      } else {
        const std::string uv = "uvec" + std::to_string(width);
        out.code = "bvec" + std::to_string(width) + "(" + uv + "(" + ca + ") " + op + " " + uv + "(" + cb + "))";
      }
      return out;
    }
    const Type full = width == 1 ? Type::scalar_of(cs) : vec(width, cs);
    auto widen = [&](const std::string& code, int w) { return w == width ? code : glsl_name(full) + "(" + code + ")"; };
    if (op == "%" && cs == Scalar::F32) {
      out.code = float_mod(full) + "(" + widen(ca, wa) + ", " + widen(cb, wb) + ")";
    } else if ((op == "/" || op == "%") && cs != Scalar::F32) {
      out.code = int_div(full, op == "%") + "(" + widen(ca, wa) + ", " + widen(cb, wb) + ")";
    } else {
      out.code = "(" + ca + " " + op + " " + cb + ")";
    }
    return out;
  }

  // Calls: constructors and conversions, the template's functions, built-ins and
  // the user's functions.
  Val call(const Expr& e) {
    cost(1);
    if (e.type) return construct(resolve(*e.type), e, true);
    const std::string& n = e.text;
    if (const Local* l = find_local(n)) {
      (void)l;
      fail(e.pos, "'" + n + "' isn't a function");
    }
    if (auto f = fns_.find(n); f != fns_.end()) return user_call(f->second, e);
    if (n == "pic" || n == "size" || n == "time" || n == "params") return template_call(e);
    if (is_type_name(n)) return construct_named(e);
    return builtin(e);
  }

  bool is_type_name(const std::string& n) {
    if (n == "f32" || n == "i32" || n == "u32" || n == "bool" || n == "array" || n == "bitcast") return true;
    if (n.starts_with("vec") && n.size() >= 4 && n[3] >= '2' && n[3] <= '4') return true;
    if (n.starts_with("mat") && n.size() >= 6 && n[4] == 'x') return true;
    if (aliases_.contains(n)) return true;
    return n == "f16";
  }

  std::vector<Val> args_of(const Expr& e) {
    std::vector<Val> out;
    for (const auto& a : e.args) out.push_back(expr(*a));
    return out;
  }

  Val user_call(FnInfo& info, const Expr& e) {
    std::vector<Val> args = args_of(e);
    if (args.size() != info.params.size()) {
      fail(e.pos, "'" + e.text + "' takes " + std::to_string(info.params.size()) + " arguments, not " +
                      std::to_string(args.size()));
    }
    std::string code = mangle(e.text) + "(";
    for (std::size_t i = 0; i < args.size(); ++i) code += (i ? ", " : "") + as(args[i], info.params[i], e.args[i]->pos);
    frames_.back().calls[e.text] += 1;
    calls_[current_fn_].insert(e.text);
    Val out{info.result, code + ")"};
    return out;
  }

  Val template_call(const Expr& e) {
    std::vector<Val> args = args_of(e);
    if (e.text == "pic") {
      if (args.size() != 1) fail(e.pos, "pic takes one vec2<f32>");
      cost(4);
      return Val{vec(4), "fx_pic(" + as(args[0], vec(2), e.args[0]->pos) + ")"};
    }
    if (!args.empty()) fail(e.pos, "'" + e.text + "' takes no arguments");
    if (e.text == "size") return Val{vec(2), "fx_size()"};
    if (e.text == "time") return Val{f32(), "fx_time()"};
    return Val{vec(4), "fx_params()"};
  }

  Val construct_named(const Expr& e) {
    const std::string& n = e.text;
    if (n == "bitcast") fail(e.pos, "bitcast needs its type: bitcast<T>(x)");
    if (n == "f16") fail(e.pos, "16-bit floats aren't taken in a shader effect");
    std::vector<Val> args = args_of(e);
    Scalar elem = Scalar::AbstractInt;
    bool any = false;
    for (const Val& a : args) {
      if (a.type.kind == Type::Kind::Array || a.type.kind == Type::Kind::Matrix || a.type.is_numeric_or_bool()) {
        if (!any) {
          elem = a.type.kind == Type::Kind::Array ? Scalar::F32 : a.type.scalar;
          any = true;
        } else if (auto c = common(elem, a.type.scalar)) {
          elem = *c;
        }
      }
    }
    if (n == "array") {
      if (args.empty()) fail(e.pos, "array() needs its elements or its type");
      Type t = args[0].type;
      for (const Val& a : args) {
        if (a.type.is_numeric_or_bool() && t.is_numeric_or_bool()) {
          auto c = common(t.scalar, a.type.scalar);
          if (!c || width_of(a.type) != width_of(t) || a.type.kind != t.kind) {
            fail(e.pos, "an array's elements must share one type");
          }
          t = with_scalar(t, *c);
        } else if (!same_type(a.type, t)) {
          fail(e.pos, "an array's elements must share one type");
        }
      }
      return build(Type::array_of(t, static_cast<std::uint32_t>(args.size())), args, e);
    }
    if (n.starts_with("vec") && n.size() == 4) {
      const Type t = vec(n[3] - '0', any ? elem : Scalar::AbstractInt);
      if (args.empty()) return build(vec(n[3] - '0', Scalar::AbstractInt), args, e);
      return build(t, args, e);
    }
    if (n.starts_with("mat") && n.size() == 6) {
      const Type t = Type::matrix_of(n[3] - '0', n[5] - '0');
      return build(t, args, e);
    }
    TypeSyntax ts;
    ts.pos = e.pos;
    ts.name = n;
    return build(resolve(ts), args, e);
  }

  Val construct(const Type& t, const Expr& e, bool) {
    if (e.text == "bitcast") return bitcast(t, e);
    std::vector<Val> args = args_of(e);
    return build(t, args, e);
  }

  Val bitcast(const Type& t, const Expr& e) {
    std::vector<Val> args = args_of(e);
    if (args.size() != 1) fail(e.pos, "bitcast takes one value");
    const Val a = concrete_val(args[0], e.pos);
    if (!t.is_numeric_or_bool() || !a.type.is_numeric_or_bool() || width_of(t) != width_of(a.type) ||
        t.scalar == Scalar::Bool || a.type.scalar == Scalar::Bool) {
      fail(e.pos, "bitcast can't turn " + wgsl_name(a.type) + " into " + wgsl_name(t));
    }
    const Scalar from = a.type.scalar, to = t.scalar;
    std::string fn;
    if (from == to) return a;
    if (from == Scalar::F32) fn = to == Scalar::I32 ? "floatBitsToInt" : "floatBitsToUint";
    else if (to == Scalar::F32) fn = from == Scalar::I32 ? "intBitsToFloat" : "uintBitsToFloat";
    else fn = glsl_name(t);
    return Val{t, fn + "(" + a.code + ")"};
  }

  // A value of type t from the arguments (zero value, conversion, splat or pieces).
  Val build(const Type& t, std::vector<Val>& args, const Expr& e) {
    const Pos pos = e.pos;
    Val out;
    out.type = t;
    out.is_const = std::all_of(args.begin(), args.end(), [](const Val& v) { return v.is_const; });
    if (args.empty()) {
      out.is_const = true;
      out.code = zero(concrete(t));
      if (t.is_numeric_or_bool()) out.value = std::vector<double>(static_cast<std::size_t>(width_of(t)), 0.0);
      return out;
    }
    if (t.kind == Type::Kind::Array) {
      if (args.size() != t.count) {
        fail(pos, wgsl_name(t) + " takes " + std::to_string(t.count) + " elements, not " + std::to_string(args.size()));
      }
      std::string code = glsl_name(concrete(t)) + "(";
      for (std::size_t i = 0; i < args.size(); ++i) {
        if (!converts(args[i].type, *t.elem)) fail(e.args[i]->pos, "expected " + wgsl_name(*t.elem) + ", found " + wgsl_name(args[i].type));
        code += (i ? ", " : "") + as(args[i], concrete(*t.elem), e.args[i]->pos);
      }
      out.code = code + ")";
      if (is_abstract(t)) out.parts = args;
      return out;
    }
    if (t.is_scalar()) {
      if (args.size() != 1 || !args[0].type.is_scalar()) fail(pos, wgsl_name(t) + "() takes one scalar");
      const Val& a = args[0];
      const Scalar to = t.scalar;
      if (a.value) {
        double v = (*a.value)[0];
        if (to == Scalar::Bool) v = v != 0;
        else if (is_int_scalar(to) && !is_int_scalar(a.type.scalar)) v = std::trunc(v);
        out.value = std::vector<double>{v};
      }
      const Val c = concrete_val(a, pos);
      if (same_type(c.type, t)) return Val{t, c.code, out.is_const, out.value};
      if (to == Scalar::U32 && c.type.scalar == Scalar::F32) {
        out.code = "uint(max(" + c.code + ", 0.0))";
      } else {
        out.code = glsl_name(t) + "(" + c.code + ")";
      }
      if (out.value && to != Scalar::Bool && is_abstract(a.type)) out.code = literal((*out.value)[0], to, pos);
      return out;
    }
    if (t.is_vector()) {
      int total = 0;
      for (const Val& a : args) {
        if (!a.type.is_numeric_or_bool()) fail(pos, "a vector is made of scalars and vectors");
        total += width_of(a.type);
      }
      const bool splat = args.size() == 1 && args[0].type.is_scalar();
      const bool convert = args.size() == 1 && args[0].type.is_vector() && args[0].type.n == t.n;
      if (!splat && !convert && total != t.n) {
        fail(pos, wgsl_name(t) + " takes " + std::to_string(t.n) + " components, not " + std::to_string(total));
      }
      Type target = t;
      if (is_abstract(t)) {
        // Abstract pieces: known components, or make it concrete.
        std::vector<double> vals;
        bool known = true;
        for (const Val& a : args) {
          if (!a.value) known = false;
          else vals.insert(vals.end(), a.value->begin(), a.value->end());
        }
        if (known) {
          if (splat) vals.assign(static_cast<std::size_t>(t.n), vals[0]);
          out.value = vals;
          out.code = as(Val{t, "", true, vals}, concrete(t), pos);
          return out;
        }
        target = concrete(t);
        out.type = target;
      }
      std::string code = glsl_name(target) + "(";
      bool known = true;
      std::vector<double> vals;
      for (std::size_t i = 0; i < args.size(); ++i) {
        const Val& a = args[i];
        const Type want = with_scalar(a.type, target.scalar);
        if (convert || converts(a.type, want)) {
          code += (i ? ", " : "") + as(a, converts(a.type, want) ? want : concrete(a.type), e.args[i]->pos);
        } else if (convert) {
          code += (i ? ", " : "") + concrete_val(a, pos).code;
        } else {
          fail(e.args[i]->pos, "expected " + wgsl_name(Type::scalar_of(target.scalar)) + " components, found " +
                                   wgsl_name(a.type));
        }
        if (a.value) vals.insert(vals.end(), a.value->begin(), a.value->end());
        else known = false;
      }
      if (known) out.value = splat ? std::vector<double>(static_cast<std::size_t>(t.n), vals[0]) : vals;
      out.code = code + ")";
      return out;
    }
    if (t.kind == Type::Kind::Matrix) {
      std::string code = glsl_name(t) + "(";
      if (args.size() == 1 && args[0].type.kind == Type::Kind::Matrix) {
        if (args[0].type.cols != t.cols || args[0].type.n != t.n) fail(pos, "the matrix shapes differ");
        return Val{t, concrete_val(args[0], pos).code, out.is_const};
      }
      const bool columns = args.size() == static_cast<std::size_t>(t.cols) &&
                           std::all_of(args.begin(), args.end(), [&](const Val& v) { return v.type.is_vector() && v.type.n == t.n; });
      const bool scalars = args.size() == static_cast<std::size_t>(t.cols * t.n) &&
                           std::all_of(args.begin(), args.end(), [](const Val& v) { return v.type.is_scalar(); });
      if (!columns && !scalars) {
        fail(pos, wgsl_name(t) + " takes " + std::to_string(t.cols) + " columns or " + std::to_string(t.cols * t.n) +
                      " numbers");
      }
      for (std::size_t i = 0; i < args.size(); ++i) {
        const Type want = columns ? vec(t.n) : f32();
        code += (i ? ", " : "") + as(args[i], want, e.args[i]->pos);
      }
      out.code = code + ")";
      return out;
    }
    fail(pos, "can't make " + wgsl_name(t));
  }

  std::string zero(const Type& t) {
    switch (t.kind) {
      case Type::Kind::Scalar:
        return t.scalar == Scalar::Bool ? "false" : t.scalar == Scalar::F32 ? "0.0" : t.scalar == Scalar::U32 ? "0u" : "0";
      case Type::Kind::Vector:
      case Type::Kind::Matrix: return glsl_name(t) + "(" + zero(Type::scalar_of(t.scalar)) + ")";
      case Type::Kind::Array: {
        std::string s = glsl_name(t) + "(";
        const std::string z = zero(*t.elem);
        for (std::uint32_t i = 0; i < t.count; ++i) s += (i ? ", " : "") + z;
        return s + ")";
      }
      default: return "0";
    }
  }

  // Built-in functions.
  Val builtin(const Expr& e) {
    const std::string& n = e.text;
    std::vector<Val> args = args_of(e);
    auto count = [&](std::size_t k) {
      if (args.size() != k) {
        fail(e.pos, n + " takes " + std::to_string(k) + " argument" + (k == 1 ? "" : "s") + ", not " +
                        std::to_string(args.size()));
      }
    };
    auto numeric = [&](const Val& v, std::size_t i) {
      if (!v.type.is_numeric_or_bool() || v.type.scalar == Scalar::Bool) {
        fail(e.args[i]->pos, n + " takes numbers, not " + wgsl_name(v.type));
      }
    };
    // Arguments made one type: the same shape, abstract ones taking the others' element.
    auto unify = [&](std::size_t first, std::size_t last, bool floats) -> Type {
      Scalar s = args[first].type.scalar;
      for (std::size_t i = first; i <= last; ++i) {
        numeric(args[i], i);
        if (width_of(args[i].type) != width_of(args[first].type)) fail(e.pos, n + "'s arguments differ in size");
        auto c = common(s, args[i].type.scalar);
        if (!c) fail(e.pos, n + "'s arguments differ in type");
        s = *c;
      }
      if (floats) {
        if (s == Scalar::AbstractInt) s = Scalar::AbstractFloat;
        if (!is_float_scalar(s)) fail(e.pos, n + " takes floats");
      }
      return with_scalar(args[first].type, s);
    };
    auto all_known = [&]() {
      return std::all_of(args.begin(), args.end(), [](const Val& v) { return v.value && v.value->size() == 1; });
    };
    auto emit = [&](const std::string& fn, const Type& arg_type, const Type& result, std::size_t from = 0,
                    std::size_t to = SIZE_MAX) {
      const Type ct = concrete(arg_type);
      std::string code = fn + "(";
      for (std::size_t i = 0; i < args.size(); ++i) {
        const bool typed = i >= from && i <= to;
        code += (i ? ", " : "") + (typed ? as(args[i], converts(args[i].type, ct) ? ct : concrete(args[i].type), e.args[i]->pos)
                                         : concrete_val(args[i], e.pos).code);
      }
      return Val{concrete(result), code + ")", std::all_of(args.begin(), args.end(), [](const Val& v) { return v.is_const; })};
    };
    // Known scalar results keep their abstract type and value.
    auto maybe_fold = [&](Val v, const Type& abstract_type, const std::function<double(const std::vector<double>&)>& fn) {
      if (all_known() && abstract_type.is_scalar()) {
        std::vector<double> xs;
        for (const Val& a : args) xs.push_back((*a.value)[0]);
        const double r = fn(xs);
        v.value = std::vector<double>{r};
        v.is_const = true;
        if (is_abstract(abstract_type)) {
          v.type = abstract_type;
          v.code = literal(r, concrete(abstract_type).scalar, e.pos);
        }
      }
      return v;
    };
    static const std::map<std::string, std::pair<std::string, double (*)(double)>> kFloat1 = {
        {"acos", {"acos", [](double x) { return std::acos(x); }}},
        {"acosh", {"acosh", [](double x) { return std::acosh(x); }}},
        {"asin", {"asin", [](double x) { return std::asin(x); }}},
        {"asinh", {"asinh", [](double x) { return std::asinh(x); }}},
        {"atan", {"atan", [](double x) { return std::atan(x); }}},
        {"atanh", {"atanh", [](double x) { return std::atanh(x); }}},
        {"ceil", {"ceil", [](double x) { return std::ceil(x); }}},
        {"cos", {"cos", [](double x) { return std::cos(x); }}},
        {"cosh", {"cosh", [](double x) { return std::cosh(x); }}},
        {"degrees", {"degrees", [](double x) { return x * 57.295779513082320876798; }}},
        {"exp", {"exp", [](double x) { return std::exp(x); }}},
        {"exp2", {"exp2", [](double x) { return std::exp2(x); }}},
        {"floor", {"floor", [](double x) { return std::floor(x); }}},
        {"fract", {"fract", [](double x) { return x - std::floor(x); }}},
        {"inverseSqrt", {"inversesqrt", [](double x) { return 1 / std::sqrt(x); }}},
        {"log", {"log", [](double x) { return std::log(x); }}},
        {"log2", {"log2", [](double x) { return std::log2(x); }}},
        {"radians", {"radians", [](double x) { return x * 0.017453292519943295769; }}},
        {"round", {"roundEven", [](double x) { return std::nearbyint(x); }}},
        {"sin", {"sin", [](double x) { return std::sin(x); }}},
        {"sinh", {"sinh", [](double x) { return std::sinh(x); }}},
        {"sqrt", {"sqrt", [](double x) { return std::sqrt(x); }}},
        {"tan", {"tan", [](double x) { return std::tan(x); }}},
        {"tanh", {"tanh", [](double x) { return std::tanh(x); }}},
        {"trunc", {"trunc", [](double x) { return std::trunc(x); }}},
        {"dpdx", {"dFdx", nullptr}},
        {"dpdy", {"dFdy", nullptr}},
        {"fwidth", {"fwidth", nullptr}},
        {"dpdxCoarse", {"dFdxCoarse", nullptr}},
        {"dpdxFine", {"dFdxFine", nullptr}},
        {"dpdyCoarse", {"dFdyCoarse", nullptr}},
        {"dpdyFine", {"dFdyFine", nullptr}},
        {"fwidthCoarse", {"fwidthCoarse", nullptr}},
        {"fwidthFine", {"fwidthFine", nullptr}},
    };
    if (auto it = kFloat1.find(n); it != kFloat1.end()) {
      count(1);
      const Type t = unify(0, 0, true);
      Val v = emit(it->second.first, t, t);
      if (it->second.second == nullptr) v.is_const = false;
      if (it->second.second != nullptr) {
        auto fn = it->second.second;
        v = maybe_fold(v, t, [fn](const std::vector<double>& x) { return fn(x[0]); });
      }
      return v;
    }
    if (n == "saturate") {
      count(1);
      const Type t = unify(0, 0, true);
      Val v = emit("clamp", t, t);
      v.code.pop_back();
      v.code += ", 0.0, 1.0)";
      return maybe_fold(v, t, [](const std::vector<double>& x) { return std::clamp(x[0], 0.0, 1.0); });
    }
    if (n == "abs" || n == "sign") {
      count(1);
      const Type t = unify(0, 0, false);
      if (n == "sign" && t.scalar == Scalar::U32) fail(e.pos, "sign doesn't take u32");
      if (n == "abs" && t.scalar == Scalar::U32) return concrete_val(args[0], e.pos);
      Val v = emit(n, t, t);
      return maybe_fold(v, t, [&](const std::vector<double>& x) {
        return n == "abs" ? std::fabs(x[0]) : static_cast<double>((x[0] > 0) - (x[0] < 0));
      });
    }
    if (n == "min" || n == "max") {
      count(2);
      const Type t = unify(0, 1, false);
      Val v = emit(n, t, t);
      return maybe_fold(v, t, [&](const std::vector<double>& x) {
        return n == "min" ? std::min(x[0], x[1]) : std::max(x[0], x[1]);
      });
    }
    if (n == "pow" || n == "atan2" || n == "step") {
      count(2);
      const Type t = unify(0, 1, true);
      Val v = emit(n == "atan2" ? "atan" : n, t, t);
      return maybe_fold(v, t, [&](const std::vector<double>& x) {
        if (n == "pow") return std::pow(x[0], x[1]);
        if (n == "atan2") return std::atan2(x[0], x[1]);
        return x[1] >= x[0] ? 1.0 : 0.0;
      });
    }
    if (n == "clamp") {
      count(3);
      const Type t = unify(0, 2, false);
      Val v = emit("clamp", t, t);
      return maybe_fold(v, t, [](const std::vector<double>& x) { return std::min(std::max(x[0], x[1]), x[2]); });
    }
    if (n == "fma" || n == "smoothstep") {
      count(3);
      const Type t = unify(0, 2, true);
      Val v = emit(n, t, t);
      return maybe_fold(v, t, [&](const std::vector<double>& x) {
        if (n == "fma") return x[0] * x[1] + x[2];
        const double k = std::clamp((x[2] - x[0]) / (x[1] - x[0]), 0.0, 1.0);
        return k * k * (3 - 2 * k);
      });
    }
    if (n == "mix") {
      count(3);
      const Type t = unify(0, 1, true);
      if (args[2].type.is_scalar() && t.is_vector()) {
        numeric(args[2], 2);
        const Type ct = concrete(t);
        return Val{ct, "mix(" + as(args[0], ct, e.args[0]->pos) + ", " + as(args[1], ct, e.args[1]->pos) + ", " +
                           as(args[2], f32(), e.args[2]->pos) + ")"};
      }
      const Type all = unify(0, 2, true);
      Val v = emit("mix", all, all);
      return maybe_fold(v, all, [](const std::vector<double>& x) { return x[0] + (x[1] - x[0]) * x[2]; });
    }
    if (n == "select") {
      count(3);
      const Val& c = args[2];
      if (!c.type.is_numeric_or_bool() || c.type.scalar != Scalar::Bool) fail(e.args[2]->pos, "select's condition is a bool");
      Type t;
      if (args[0].type.is_numeric_or_bool() && args[1].type.is_numeric_or_bool()) {
        auto s = common(args[0].type.scalar, args[1].type.scalar);
        if (!s || width_of(args[0].type) != width_of(args[1].type)) fail(e.pos, "select's choices differ in type");
        t = concrete(with_scalar(args[0].type, *s));
      } else if (same_type(args[0].type, args[1].type)) {
        t = args[0].type;
      } else {
        fail(e.pos, "select's choices differ in type");
      }
      if (c.type.is_vector() && (!t.is_vector() || t.n != c.type.n)) fail(e.pos, "select's condition and choices differ in size");
      const std::string a = as(args[0], t, e.args[0]->pos), b = as(args[1], t, e.args[1]->pos);
      if (c.type.is_vector()) return Val{t, "mix(" + a + ", " + b + ", " + c.code + ")"};
      return Val{t, "(" + c.code + " ? " + b + " : " + a + ")"};
    }
    if (n == "all" || n == "any") {
      count(1);
      if (!args[0].type.is_numeric_or_bool() || args[0].type.scalar != Scalar::Bool) fail(e.pos, n + " takes bools");
      if (args[0].type.is_scalar()) return Val{boolean(), args[0].code};
      return Val{boolean(), n + "(" + args[0].code + ")"};
    }
    if (n == "dot") {
      count(2);
      const Type t = unify(0, 1, false);
      if (!t.is_vector()) fail(e.pos, "dot takes vectors");
      const Type ct = concrete(t);
      const std::string a = as(args[0], ct, e.args[0]->pos), b = as(args[1], ct, e.args[1]->pos);
      if (ct.scalar == Scalar::F32) return Val{f32(), "dot(" + a + ", " + b + ")"};
      const std::string g = glsl_name(ct), s = glsl_name(Type::scalar_of(ct.scalar));
      std::string sum;
      for (int i = 0; i < ct.n; ++i) sum += std::string(i ? " + " : "") + "a[" + std::to_string(i) + "] * b[" + std::to_string(i) + "]";
      const std::string h = helper("fx_dot_" + g, s + " fx_dot_" + g + "(" + g + " a, " + g + " b) { return " + sum + "; }\n");
      return Val{Type::scalar_of(ct.scalar), h + "(" + a + ", " + b + ")"};
    }
    if (n == "length" || n == "normalize") {
      count(1);
      const Type t = unify(0, 0, true);
      if (n == "normalize" && !t.is_vector()) fail(e.pos, "normalize takes a vector");
      return emit(n, t, n == "length" ? f32() : t);
    }
    if (n == "distance") {
      count(2);
      const Type t = unify(0, 1, true);
      return emit("distance", t, f32());
    }
    if (n == "cross") {
      count(2);
      const Type t = unify(0, 1, true);
      if (!t.is_vector() || t.n != 3) fail(e.pos, "cross takes vec3<f32>");
      return emit("cross", t, t);
    }
    if (n == "reflect") {
      count(2);
      const Type t = unify(0, 1, true);
      if (!t.is_vector()) fail(e.pos, "reflect takes vectors");
      return emit("reflect", t, t);
    }
    if (n == "faceForward") {
      count(3);
      const Type t = unify(0, 2, true);
      if (!t.is_vector()) fail(e.pos, "faceForward takes vectors");
      return emit("faceforward", t, t);
    }
    if (n == "refract") {
      count(3);
      const Type t = unify(0, 1, true);
      if (!t.is_vector()) fail(e.pos, "refract takes vectors");
      const Type ct = concrete(t);
      return Val{ct, "refract(" + as(args[0], ct, e.args[0]->pos) + ", " + as(args[1], ct, e.args[1]->pos) + ", " +
                         as(args[2], f32(), e.args[2]->pos) + ")"};
    }
    if (n == "determinant" || n == "transpose") {
      count(1);
      const Val m = concrete_val(args[0], e.pos);
      if (m.type.kind != Type::Kind::Matrix) fail(e.pos, n + " takes a matrix");
      if (n == "determinant") {
        if (m.type.cols != m.type.n) fail(e.pos, "determinant takes a square matrix");
        return Val{f32(), "determinant(" + m.code + ")"};
      }
      return Val{Type::matrix_of(m.type.n, m.type.cols), "transpose(" + m.code + ")"};
    }
    if (n == "pack4x8unorm" || n == "pack4x8snorm" || n == "pack2x16unorm" || n == "pack2x16snorm") {
      count(1);
      const int w = n.starts_with("pack4") ? 4 : 2;
      const std::string g = std::string("pack") + (n.find("unorm") != std::string::npos ? "Unorm" : "Snorm") +
                            (w == 4 ? "4x8" : "2x16");
      return Val{u32(), g + "(" + as(args[0], vec(w), e.args[0]->pos) + ")"};
    }
    if (n == "unpack4x8unorm" || n == "unpack4x8snorm" || n == "unpack2x16unorm" || n == "unpack2x16snorm") {
      count(1);
      const int w = n.starts_with("unpack4") ? 4 : 2;
      const std::string g = std::string("unpack") + (n.find("unorm") != std::string::npos ? "Unorm" : "Snorm") +
                            (w == 4 ? "4x8" : "2x16");
      return Val{vec(w), g + "(" + as(args[0], u32(), e.args[0]->pos) + ")"};
    }
    if (n == "countOneBits" || n == "reverseBits") {
      count(1);
      const Type t = unify(0, 0, false);
      const Type ct = concrete(t);
      if (!is_int_scalar(ct.scalar)) fail(e.pos, n + " takes integers");
      const std::string a = as(args[0], ct, e.args[0]->pos);
      if (n == "reverseBits") return Val{ct, "bitfieldReverse(" + a + ")"};
      return Val{ct, glsl_name(ct) + "(bitCount(" + a + "))"};
    }
    if (n.starts_with("texture")) return texture(e, args);
    static const std::set<std::string> kUnsupported = {"arrayLength", "modf", "frexp", "ldexp", "quantizeToF16",
                                                       "firstLeadingBit", "firstTrailingBit", "extractBits",
                                                       "insertBits", "countLeadingZeros", "countTrailingZeros",
                                                       "workgroupBarrier", "storageBarrier", "textureBarrier"};
    if (kUnsupported.contains(n)) fail(e.pos, n + " isn't taken in a shader effect");
    fail(e.pos, "unknown function '" + n + "'");
  }

  Val texture(const Expr& e, std::vector<Val>& args) {
    const std::string& n = e.text;
    cost(4);
    if (args.empty()) fail(e.pos, n + " needs a texture");
    const Val& t = args[0];
    const bool three = t.type.kind == Type::Kind::Texture3D;
    if (t.type.kind != Type::Kind::Texture2D && !three) fail(e.args[0]->pos, n + " needs image, second or cube");
    const Type coords = vec(three ? 3 : 2);
    const std::string sampler = three ? "sampler3D" : "sampler2D";
    auto needs_sampler = [&]() {
      if (args.size() < 2 || args[1].type.kind != Type::Kind::Sampler) fail(e.pos, n + " needs the sampler pick");
    };
    if (n == "textureSample") {
      if (args.size() != 3) fail(e.pos, "textureSample takes a texture, a sampler and coordinates");
      needs_sampler();
      return Val{vec(4), "texture(" + sampler + "(" + t.code + ", pick), " + as(args[2], coords, e.args[2]->pos) + ")"};
    }
    if (n == "textureSampleLevel") {
      if (args.size() != 4) fail(e.pos, "textureSampleLevel takes a texture, a sampler, coordinates and a level");
      needs_sampler();
      return Val{vec(4), "textureLod(" + sampler + "(" + t.code + ", pick), " + as(args[2], coords, e.args[2]->pos) +
                             ", " + as(args[3], f32(), e.args[3]->pos) + ")"};
    }
    if (n == "textureLoad") {
      if (args.size() != 3) fail(e.pos, "textureLoad takes a texture, coordinates and a level");
      const Val& c = args[1];
      if (!c.type.is_vector() || c.type.n != (three ? 3 : 2) || !is_int_scalar(c.type.scalar)) {
        fail(e.args[1]->pos, "textureLoad's coordinates are integer vectors");
      }
      if (!args[2].type.is_scalar() || !is_int_scalar(args[2].type.scalar)) fail(e.args[2]->pos, "the level is an integer");
      const std::string iv = three ? "ivec3" : "ivec2";
      // Clamped to the picture: a load never reads outside it (WGSL allows either).
      return Val{vec(4), "texelFetch(" + t.code + ", clamp(" + iv + "(" + concrete_val(c, e.pos).code + "), " + iv +
                             "(0), textureSize(" + t.code + ", 0) - 1), 0)"};
    }
    if (n == "textureDimensions") {
      if (args.size() > 2) fail(e.pos, "textureDimensions takes a texture and a level");
      return Val{vec(three ? 3 : 2, Scalar::U32),
                 std::string(three ? "uvec3" : "uvec2") + "(textureSize(" + t.code + ", 0))"};
    }
    fail(e.pos, n + " isn't taken in a shader effect");
  }

  // Statements.
  void line(const std::string& s) { body_ += std::string(static_cast<std::size_t>(indent_) * 2, ' ') + s + "\n"; }

  void block(const Block& b) {
    scopes_.emplace_back();
    for (const StmtPtr& s : b) statement(*s);
    scopes_.pop_back();
  }

  std::string declaration(const Stmt& s) {
    if (s.kind == Stmt::Kind::Const) {
      Val v = const_value(s.type, *s.value, s.pos);
      if (!is_abstract(v.type)) {
        const std::string name = mangle(s.name);
        const std::string text = "const " + glsl_base(v.type) + " " + name + glsl_array_suffix(v.type) + " = " + v.code;
        v.code = name;
        v.parts.clear();
        add_local(s.name, s.pos, Local{Local::Kind::Const, v});
        return text;
      }
      add_local(s.name, s.pos, Local{Local::Kind::Const, v});
      return "";
    }
    Type t;
    std::string init;
    if (s.value) {
      const Val v = expr(*s.value);
      if (s.type) {
        t = resolve(*s.type);
        init = as(v, t, s.value->pos);
      } else {
        t = concrete(v.type);
        if (!t.is_numeric_or_bool() && t.kind != Type::Kind::Matrix && t.kind != Type::Kind::Array) {
          fail(s.value->pos, "a " + std::string(s.kind == Stmt::Kind::Let ? "let" : "var") + " can't hold " + wgsl_name(t));
        }
        init = as(v, t, s.value->pos);
      }
    } else {
      t = resolve(*s.type);
      init = zero(t);
    }
    if (t.kind == Type::Kind::Void) fail(s.pos, "the value is nothing");
    const std::string name = mangle(s.name);
    add_local(s.name, s.pos, Local{s.kind == Stmt::Kind::Let ? Local::Kind::Let : Local::Kind::Var, Val{t, name}});
    return glsl_base(t) + " " + name + glsl_array_suffix(t) + " = " + init;
  }

  std::string simple(const Stmt& s) {
    switch (s.kind) {
      case Stmt::Kind::Let:
      case Stmt::Kind::Var:
      case Stmt::Kind::Const: return declaration(s);
      case Stmt::Kind::Phony: return expr(*s.value).code;
      case Stmt::Kind::Call: {
        const Expr& e = *s.value;
        if (!fns_.contains(e.text) || find_local(e.text)) {
          fail(e.pos, "the result of " + e.text + " isn't used");
        }
        return expr(e).code;
      }
      case Stmt::Kind::Increment:
      case Stmt::Kind::Decrement: {
        const Val t = expr(*s.target);
        if (!t.lvalue) fail(s.pos, "only a var can change");
        if (!t.type.is_scalar() || (t.type.scalar != Scalar::I32 && t.type.scalar != Scalar::U32)) {
          fail(s.pos, "'++' and '--' take i32 or u32 variables");
        }
        return t.code + (s.kind == Stmt::Kind::Increment ? "++" : "--");
      }
      case Stmt::Kind::Assign: {
        const Val t = expr(*s.target);
        if (!t.lvalue) fail(s.target->pos, "only a var can change");
        if (t.swizzle) fail(s.target->pos, "assign the components one at a time");
        if (s.name == "=") return t.code + " = " + as(expr(*s.value), t.type, s.value->pos);
        // a op= b is a = a op b, with the result of a's type.
        Expr combined;
        combined.kind = Expr::Kind::Binary;
        combined.pos = s.pos;
        combined.text = s.name.substr(0, s.name.size() - 1);
        auto target_copy = std::make_unique<Expr>(clone(*s.target));
        auto value_copy = std::make_unique<Expr>(clone(*s.value));
        combined.args.push_back(std::move(target_copy));
        combined.args.push_back(std::move(value_copy));
        const Val r = binary(combined);
        if (!same_type(r.type, t.type)) fail(s.pos, "'" + s.name + "' would change the variable's type");
        return t.code + " = " + r.code;
      }
      default: fail(s.pos, "unexpected statement");
    }
  }

  static Expr clone(const Expr& e) {
    Expr c;
    c.kind = e.kind;
    c.pos = e.pos;
    c.text = e.text;
    c.type = e.type;
    for (const auto& a : e.args) c.args.push_back(std::make_unique<Expr>(clone(*a)));
    return c;
  }

  void condition(const Expr& e, std::string& code) {
    const Val c = expr(e);
    if (!same_type(c.type, boolean())) fail(e.pos, "the condition must be a bool, not " + wgsl_name(c.type));
    code = c.code;
  }

  std::string guard() {
    const int id = next_loop_++;
    frames_.emplace_back();
    loop_ids_.push_back(id);
    return "fx_budget -= @W" + std::to_string(id) + "@; if (fx_budget < 0) break;";
  }

  void end_guard() {
    LoopFrame done = std::move(frames_.back());
    frames_.pop_back();
    frames_.back().nodes += done.nodes;
    for (const auto& [k, v] : done.calls) frames_.back().calls[k] += v;
    weights_.push_back(LoopWeight{current_fn_, loop_ids_.back(), std::move(done)});
    loop_ids_.pop_back();
  }

  void statement(const Stmt& s) {
    switch (s.kind) {
      case Stmt::Kind::Block:
        line("{");
        ++indent_;
        block(s.body);
        --indent_;
        line("}");
        return;
      case Stmt::Kind::If: {
        std::string c;
        condition(*s.value, c);
        line("if (" + c + ") {");
        ++indent_;
        block(s.body);
        --indent_;
        if (!s.otherwise.empty()) {
          line("} else {");
          ++indent_;
          block(s.otherwise);
          --indent_;
        }
        line("}");
        return;
      }
      case Stmt::Kind::Switch: return switch_statement(s);
      case Stmt::Kind::For: {
        scopes_.emplace_back();
        const std::string init = s.init ? simple(*s.init) : "";
        std::string c = "true";
        if (s.value) condition(*s.value, c);
        // The update runs at each turn's end: it counts with the loop's turn.
        const std::string g = guard();
        const std::string update = s.update ? simple(*s.update) : "";
        line("for (" + init + "; " + c + "; " + update + ") {");
        ++indent_;
        line(g);
        breakables_.push_back(Breakable{true, false, ""});
        block(s.body);
        breakables_.pop_back();
        end_guard();
        --indent_;
        line("}");
        scopes_.pop_back();
        return;
      }
      case Stmt::Kind::While: {
        std::string c;
        condition(*s.value, c);
        const std::string g = guard();
        line("while (" + c + ") {");
        ++indent_;
        line(g);
        breakables_.push_back(Breakable{true, false, ""});
        block(s.body);
        breakables_.pop_back();
        end_guard();
        --indent_;
        line("}");
        return;
      }
      case Stmt::Kind::Loop: return loop_statement(s);
      case Stmt::Kind::Break: {
        if (breakables_.empty()) fail(s.pos, "'break' outside a loop or switch");
        const Breakable& b = breakables_.back();
        line(b.wrapped ? "{ " + b.break_flag + " = true; break; }" : "break;");
        return;
      }
      case Stmt::Kind::Continue: {
        const Breakable* loop = nullptr;
        bool through_switch = false;
        for (auto it = breakables_.rbegin(); it != breakables_.rend(); ++it) {
          if (it->is_loop) {
            loop = &*it;
            break;
          }
          through_switch = true;
        }
        if (loop == nullptr) fail(s.pos, "'continue' outside a loop");
        if (in_continuing_) fail(s.pos, "'continue' can't be in a continuing block");
        if (loop->wrapped && through_switch) fail(s.pos, "'continue' inside a switch isn't taken in a loop with a continuing block");
        line(loop->wrapped ? "break;" : "continue;");
        return;
      }
      case Stmt::Kind::BreakIf: fail(s.pos, "'break if' belongs at the end of a continuing block");
      case Stmt::Kind::Return: {
        if (in_continuing_) fail(s.pos, "'return' can't be in a continuing block");
        const Type& r = fns_[current_fn_].result;
        if (!s.value) {
          if (r.kind != Type::Kind::Void) fail(s.pos, "'" + current_fn_ + "' must return " + wgsl_name(r));
          line("return;");
          return;
        }
        if (r.kind == Type::Kind::Void) fail(s.pos, "'" + current_fn_ + "' returns nothing");
        line("return " + as(expr(*s.value), r, s.value->pos) + ";");
        return;
      }
      case Stmt::Kind::Discard: line("discard;"); return;
      default: {
        const std::string text = simple(s);
        if (!text.empty()) line(text + ";");
        return;
      }
    }
  }

  void switch_statement(const Stmt& s) {
    const Val v = expr(*s.value);
    if (!v.type.is_scalar() || !is_int_scalar(v.type.scalar)) fail(s.value->pos, "a switch takes an i32 or u32");
    Type t = concrete(v.type);
    for (const SwitchCase& c : s.cases) {
      for (const auto& sel : c.selectors) {
        const Val sv = expr(*sel);
        if (sv.type.scalar == Scalar::U32 || sv.type.scalar == Scalar::I32) {
          if (is_abstract(v.type)) t = sv.type;
        }
      }
    }
    line("switch (" + as(v, t, s.value->pos) + ") {");
    std::set<double> seen;
    int defaults = 0;
    for (const SwitchCase& c : s.cases) {
      std::string labels;
      for (const auto& sel : c.selectors) {
        const Val sv = expr(*sel);
        if (!sv.is_const || !sv.value) fail(sel->pos, "a case must be a constant");
        if (!converts(sv.type, t)) fail(sel->pos, "the case's type differs from the switch's");
        if (!seen.insert((*sv.value)[0]).second) fail(sel->pos, "the case is taken twice");
        labels += "case " + literal((*sv.value)[0], t.scalar, sel->pos) + ": ";
      }
      if (c.has_default) {
        ++defaults;
        labels += "default: ";
      }
      line(labels + "{");
      ++indent_;
      breakables_.push_back(Breakable{false, false, ""});
      block(c.body);
      breakables_.pop_back();
      --indent_;
      line("} break;");
    }
    if (defaults != 1) fail(s.pos, "a switch needs one default case");
    line("}");
  }

  void loop_statement(const Stmt& s) {
    const std::string g = guard();
    if (s.continuing.empty()) {
      line("while (true) {");
      ++indent_;
      line(g);
      breakables_.push_back(Breakable{true, false, ""});
      block(s.body);
      breakables_.pop_back();
      end_guard();
      --indent_;
      line("}");
      return;
    }
    // The body runs in a do-while of its own: `continue` leaves it for the
    // continuing block, `break` raises a flag that leaves the loop after it.
    const std::string flag = "fx_break" + std::to_string(next_flag_++);
    line("while (true) {");
    ++indent_;
    line(g);
    line("bool " + flag + " = false;");
    line("do {");
    ++indent_;
    breakables_.push_back(Breakable{true, true, flag});
    scopes_.emplace_back();
    for (const StmtPtr& st : s.body) statement(*st);
    breakables_.pop_back();
    --indent_;
    line("} while (false);");
    line("if (" + flag + ") break;");
    // The continuing block sees the body's declarations.
    in_continuing_ = true;
    breakables_.push_back(Breakable{false, false, ""});
    std::string carried = body_;
    (void)carried;
    for (const StmtPtr& st : s.continuing) {
      if (st->kind == Stmt::Kind::BreakIf) {
        std::string c;
        condition(*st->value, c);
        line("if (" + c + ") break;");
      } else if (st->kind == Stmt::Kind::Break) {
        fail(st->pos, "'break' in a continuing block is written 'break if'");
      } else {
        statement(*st);
      }
    }
    breakables_.pop_back();
    in_continuing_ = false;
    scopes_.pop_back();
    end_guard();
    --indent_;
    line("}");
  }

  // Whether the end of a block can be reached.
  bool falls_through(const Block& b) {
    for (const StmtPtr& s : b) {
      if (!falls_through(*s)) return false;
    }
    return true;
  }
  static bool breaks_out(const Block& b) {
    for (const StmtPtr& s : b) {
      switch (s->kind) {
        case Stmt::Kind::Break: return true;
        case Stmt::Kind::Block: if (breaks_out(s->body)) return true; break;
        case Stmt::Kind::If: if (breaks_out(s->body) || breaks_out(s->otherwise)) return true; break;
        default: break;
      }
    }
    return false;
  }
  bool falls_through(const Stmt& s) {
    switch (s.kind) {
      case Stmt::Kind::Return:
      case Stmt::Kind::Discard: return false;
      case Stmt::Kind::Block: return falls_through(s.body);
      case Stmt::Kind::If: return s.otherwise.empty() || falls_through(s.body) || falls_through(s.otherwise);
      case Stmt::Kind::Switch:
        for (const SwitchCase& c : s.cases) {
          if (falls_through(c.body) || breaks_out(c.body)) return true;
        }
        return false;
      case Stmt::Kind::Loop: {
        if (breaks_out(s.body)) return true;
        for (const StmtPtr& c : s.continuing) {
          if (c->kind == Stmt::Kind::BreakIf) return true;
        }
        // The budget guard may end any loop: the GLSL side returns after it anyway.
        return false;
      }
      case Stmt::Kind::For: return s.value != nullptr || breaks_out(s.body);
      default: return true;
    }
  }

  void translate_function(FnInfo& info) {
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
    info.frame = frames_.front();
    info.done = true;
  }

  void check_recursion() {
    std::map<std::string, int> state;
    std::function<void(const std::string&)> visit = [&](const std::string& fn) {
      state[fn] = 1;
      for (const std::string& callee : calls_[fn]) {
        if (state[callee] == 1) fail(fns_[callee].fn->pos, "'" + callee + "' calls itself, which WGSL forbids");
        if (state[callee] == 0) visit(callee);
      }
      state[fn] = 2;
    };
    for (const Function& f : m_.functions) {
      if (state[f.name] == 0) visit(f.name);
    }
  }

  long cost_of(const std::string& fn) {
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

  const Module& m_;
  std::set<std::string> module_names_;
  std::map<std::string, const Alias*> aliases_;
  std::set<std::string> alias_busy_;
  std::map<std::string, ConstInfo> consts_;
  std::map<std::string, FnInfo> fns_;
  std::map<std::string, std::set<std::string>> calls_;
  std::map<std::string, long> costs_;
  std::map<std::string, std::string> helpers_;
  std::string const_text_;
  std::vector<std::map<std::string, Local>> scopes_;
  std::vector<LoopFrame> frames_{1};
  std::vector<int> loop_ids_;
  std::vector<LoopWeight> weights_;
  std::vector<Breakable> breakables_;
  std::string current_fn_;
  std::string body_;
  int indent_ = 1;
  int next_loop_ = 0;
  int next_flag_ = 0;
  bool in_continuing_ = false;
};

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
