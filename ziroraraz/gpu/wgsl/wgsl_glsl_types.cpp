/*
 * Resolves WGSL type syntax into Type values and writes types and constants as GLSL text.
 * resolve() calls itself for element and alias types, with alias_busy_ shared across the nested
 * calls to catch aliases that loop. signature() must fill a function's info before prototype()
 * prints it. Values go through as(), which checks the conversion and then reuses the value's code,
 * prints its folded numbers through print() and literal(), or wraps the code in a constructor.
 */
#include "ziroraraz/gpu/wgsl/wgsl_translator.hpp"

namespace corvalith::ziroraraz::wgsl {

// Types.
Type Translator::resolve(const TypeSyntax& t) {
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
        // Other suffixes drop through, so an alias named vec3b is still found further down.
        default: break;
      }
    }
  }
  // The length test comes first because characters 3 to 5 are read after it. `mat3x2f` gives 3
  // columns and 2 rows.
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
    // Going through expr() lets the size be a constant expression, not just a literal.
    const Val count = expr(*t.count);
    if (!count.is_const || !count.value || !count.type.is_scalar() || !is_int_scalar(count.type.scalar)) {
      fail(t.count->pos, "an array's size must be an integer constant");
    }
    const double c = (*count.value)[0];
    if (c < 1) fail(t.count->pos, "an array's size must be at least 1");
    // The cap keeps the cast within 32 bits, whose limit is 4294967295.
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
  // Aliases are looked up after the built-in names, so none can redefine f32.
  if (auto a = aliases_.find(n); a != aliases_.end()) {
    if (!t.args.empty()) fail(t.pos, "'" + n + "' takes no template arguments");
    if (alias_busy_.contains(n)) fail(t.pos, "the alias '" + n + "' refers to itself");
    // The name stays in the set while its target is resolved. With `alias a = b; alias b = a;`
    // resolving a leads to b and back to a, which the test above stops before it recurses forever.
    alias_busy_.insert(n);
    Type out = resolve(a->second->type);
    alias_busy_.erase(n);
    return out;
  }
  fail(t.pos, "unknown type '" + n + "'");
}

// Appends the parameter types in declared order, so a second run on the same info would double
// them.
void Translator::signature(FnInfo& info) {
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

// Reads info.params and info.fn->params by the same index, which needs signature() to have run.
// The array suffix goes after the parameter's name, so base type and suffix are written apart.
std::string Translator::prototype(const FnInfo& info) {
  std::string s = (info.result.kind == Type::Kind::Void ? std::string("void") : glsl_decl_type(info.result)) +
                  " " + mangle(info.fn->name) + "(";
  for (std::size_t i = 0; i < info.params.size(); ++i) {
    if (i) s += ", ";
    s += glsl_base(info.params[i]) + " " + mangle(info.fn->params[i].name) + glsl_array_suffix(info.params[i]);
  }
  return s + ")";
}

// Strips every array level: array<array<f32, 3>, 2> gives the GLSL name of f32.
std::string Translator::glsl_base(const Type& t) {
  const Type* inner = &t;
  while (inner->kind == Type::Kind::Array) inner = inner->elem.get();
  return glsl_name(*inner);
}

// Literals.
std::string Translator::literal(double v, Scalar s, Pos pos) {
  switch (s) {
    case Scalar::Bool: return v != 0 ? "true" : "false";
    case Scalar::F32:
    case Scalar::AbstractFloat: {
      // Infinity and NaN have no GLSL literal, so they stop here along with values beyond f32.
      if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) {
        fail(pos, "the number is out of f32's range");
      }
      char buf[64];
      // Nine significant digits are enough to restore an f32 exactly.
      std::snprintf(buf, sizeof buf, "%.9g", v);
      std::string t = buf;
      // Without a point or an exponent GLSL would read an int: `3` becomes `3.0`, while `1e+20`
      // stays.
      if (t.find_first_of(".e") == std::string::npos) t += ".0";
      // The parentheses keep a minus written in front from joining the sign into `--`.
      return v < 0 ? "(" + t + ")" : t;
    }
    case Scalar::I32:
    case Scalar::AbstractInt: {
      if (v < -2147483648.0 || v > 2147483647.0) fail(pos, "the number is out of i32's range");
      // GLSL reads the minus as an operator on a positive literal, and 2147483648 doesn't fit an
      // int, so the lowest value is written as a subtraction.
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
std::string Translator::print(const Type& to, const std::vector<double>& vals, Pos pos) {
  // vals needs one number for each component. For a vec3f, the values 1, 0.5 and -2 are written
  // 1.0, 0.5 and (-2.0) inside the constructor.
  if (to.is_scalar()) return literal(vals[0], to.scalar, pos);
  std::string s = glsl_name(to) + "(";
  for (std::size_t i = 0; i < vals.size(); ++i) s += (i ? ", " : "") + literal(vals[i], to.scalar, pos);
  return s + ")";
}

std::string Translator::as(const Val& v, const Type& to, Pos pos) {
  // Existing code wins over the folded value, so a named constant stays a name.
  if (same_type(v.type, to)) return v.code.empty() && v.value ? print(concrete(to), *v.value, pos) : v.code;
  if (!converts(v.type, to)) fail(pos, "expected " + wgsl_name(to) + ", found " + wgsl_name(v.type));
  // Folded numbers are printed in the target type itself: an abstract 3 wanted as f32 becomes
  // `3.0`, with no cast.
  if (v.value && (to.is_scalar() || to.is_vector())) return print(to, *v.value, pos);
  // Each part is converted to the element type by itself, since a GLSL array constructor doesn't
  // convert its elements' type.
  if (to.kind == Type::Kind::Array && !v.parts.empty()) {
    std::string s = glsl_name(to) + "(";
    for (std::size_t i = 0; i < v.parts.size(); ++i) s += (i ? ", " : "") + as(v.parts[i], *to.elem, pos);
    return s + ")";
  }
  if (to.kind == Type::Kind::Array) return v.code;  // abstract elements already emitted concretely
  return glsl_name(to) + "(" + v.code + ")";
}

Val Translator::concrete_val(const Val& v, Pos pos) {
  if (!is_abstract(v.type)) return v;
  Val out = v;
  out.type = concrete(v.type);
  out.code = as(v, out.type, pos);
  // The parts still describe abstract elements, while the code is now concrete.
  out.parts.clear();
  return out;
}

}  // namespace corvalith::ziroraraz::wgsl
