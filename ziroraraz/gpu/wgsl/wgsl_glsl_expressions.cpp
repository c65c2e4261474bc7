#include "ziroraraz/gpu/wgsl/wgsl_translator.hpp"

namespace corvalith::ziroraraz::wgsl {

// Names.
const Local* Translator::find_local(const std::string& name) const {
  for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
    if (auto f = it->find(name); f != it->end()) return &f->second;
  }
  return nullptr;
}

void Translator::add_local(const std::string& name, Pos pos, Local local) {
  if (name.starts_with("__")) fail(pos, "names can't start with '__'");
  if (!scopes_.back().emplace(name, std::move(local)).second) {
    fail(pos, "'" + name + "' is declared twice in this scope");
  }
}

Val Translator::ident(const Expr& e) {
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
Val Translator::expr(const Expr& e) {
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

Val Translator::int_literal(const Expr& e) {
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

Val Translator::float_literal(const Expr& e) {
  cost(1);
  std::string t = e.text;
  Scalar s = Scalar::AbstractFloat;
  if (t.back() == 'f') s = Scalar::F32, t.pop_back();
  const double v = std::strtod(t.c_str(), nullptr);
  Val out{Type::scalar_of(s), "", true, std::vector<double>{v}};
  out.code = literal(v, s, e.pos);
  return out;
}

Val Translator::member(const Expr& e) {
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

Val Translator::index(const Expr& e) {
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

Val Translator::unary(const Expr& e) {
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
std::optional<Scalar> Translator::common(Scalar a, Scalar b) {
  if (a == b) return a;
  const bool aa = a == Scalar::AbstractInt || a == Scalar::AbstractFloat;
  const bool ba = b == Scalar::AbstractInt || b == Scalar::AbstractFloat;
  if (aa && ba) return Scalar::AbstractFloat;
  if (aa && (a == Scalar::AbstractInt || is_float_scalar(b)) && b != Scalar::Bool) return b;
  if (ba && (b == Scalar::AbstractInt || is_float_scalar(a)) && a != Scalar::Bool) return a;
  return std::nullopt;
}

std::string Translator::helper(const std::string& name, const std::string& text) {
  helpers_.emplace(name, text);
  return name;
}

std::string Translator::float_mod(const Type& t) {
  const std::string g = glsl_name(t);
  return helper("fx_fmod_" + g, g + " fx_fmod_" + g + "(" + g + " a, " + g + " b) { return a - b * trunc(a / b); }\n");
}

// WGSL's integer division and remainder: by zero, or the lowest i32 by -1, they
// give the dividend and 0.
std::string Translator::int_div(const Type& t, bool remainder) {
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

std::optional<std::vector<double>> Translator::fold(const std::string& op, const Val& a, const Val& b, Scalar s,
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

Val Translator::binary(const Expr& e) {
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

}  // namespace corvalith::ziroraraz::wgsl
