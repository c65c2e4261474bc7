#include "ziroraraz/gpu/wgsl/wgsl_translator.hpp"

namespace corvalith::ziroraraz::wgsl {

// Calls: constructors and conversions, the template's functions, built-ins and
// the user's functions.
Val Translator::call(const Expr& e) {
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

bool Translator::is_type_name(const std::string& n) {
  if (n == "f32" || n == "i32" || n == "u32" || n == "bool" || n == "array" || n == "bitcast") return true;
  if (n.starts_with("vec") && n.size() >= 4 && n[3] >= '2' && n[3] <= '4') return true;
  if (n.starts_with("mat") && n.size() >= 6 && n[4] == 'x') return true;
  if (aliases_.contains(n)) return true;
  return n == "f16";
}

std::vector<Val> Translator::args_of(const Expr& e) {
  std::vector<Val> out;
  for (const auto& a : e.args) out.push_back(expr(*a));
  return out;
}

Val Translator::user_call(FnInfo& info, const Expr& e) {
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

Val Translator::template_call(const Expr& e) {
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

Val Translator::construct_named(const Expr& e) {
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

Val Translator::construct(const Type& t, const Expr& e, bool) {
  if (e.text == "bitcast") return bitcast(t, e);
  std::vector<Val> args = args_of(e);
  return build(t, args, e);
}

Val Translator::bitcast(const Type& t, const Expr& e) {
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
Val Translator::build(const Type& t, std::vector<Val>& args, const Expr& e) {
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

std::string Translator::zero(const Type& t) {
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

}  // namespace corvalith::ziroraraz::wgsl
