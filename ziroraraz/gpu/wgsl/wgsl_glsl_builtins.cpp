/*
 * Turns calls of WGSL's built-in functions into GLSL expressions, checking the number and types of
 * the arguments on the way. `builtin` translates the arguments first, then finds the branch for
 * the name; the branch brings the arguments to one type and returns the GLSL text with its result
 * type. Many scalar maths calls on known values are also worked out here, so the translator knows
 * the result. Names that start with "texture" go on to `texture`, with the arguments already
 * translated. Code after a `fail` counts on it not returning: `unify`, for one, reads an optional
 * it has just tested.
 */
#include "ziroraraz/gpu/wgsl/wgsl_translator.hpp"

namespace corvalith::ziroraraz::wgsl {

// Built-in functions.
Val Translator::builtin(const Expr& e) {
  const std::string& n = e.text;
  std::vector<Val> args = args_of(e);
  // Has to run before a branch indexes `args`, as the branches use fixed positions.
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
    // `last` is included. The element type is merged one argument at a time, while every shape is
    // compared with the first: in `clamp(x, 0, 1)` with an f32 `x` the whole numbers become f32,
    // but a vector `x` with scalar bounds is refused.
    Scalar s = args[first].type.scalar;
    for (std::size_t i = first; i <= last; ++i) {
      numeric(args[i], i);
      if (width_of(args[i].type) != width_of(args[first].type)) fail(e.pos, n + "'s arguments differ in size");
      auto c = common(s, args[i].type.scalar);
      if (!c) fail(e.pos, n + "'s arguments differ in type");
      s = *c;
    }
    // Whole-number literals may stand for floats, so `sqrt(4)` is taken; an i32 or u32 value is
    // refused.
    if (floats) {
      if (s == Scalar::AbstractInt) s = Scalar::AbstractFloat;
      if (!is_float_scalar(s)) fail(e.pos, n + " takes floats");
    }
    return with_scalar(args[first].type, s);
  };
  auto all_known = [&]() {
    // A known value of size 1 is a scalar; calls with vectors aren't folded.
    return std::all_of(args.begin(), args.end(), [](const Val& v) { return v.value && v.value->size() == 1; });
  };
  auto emit = [&](const std::string& fn, const Type& arg_type, const Type& result, std::size_t from = 0,
                  std::size_t to = SIZE_MAX) {
    // Arguments from `from` to `to` are converted to the concrete form of `arg_type` where they
    // can be; others keep their own concrete type. The result is constant only if all the
    // arguments are.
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
    // For `sqrt(4)` the value 2 is computed, the type stays abstract, and the code becomes the
    // literal, so the result can still take on another type later. With a concrete f32 argument
    // the GLSL call stays in the code and only the known value is added.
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
  // WGSL name to GLSL name and the function that folds it. `round` maps to `roundEven` because
  // WGSL rounds halves to even; `nearbyint` does the same in the default rounding mode (2.5 gives
  // 2). The derivatives have no folding function, since they depend on neighbouring points.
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
    // `emit` calls the result constant when the argument is, but a derivative isn't a constant
    // expression in WGSL.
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
    // GLSL has no `saturate`: the closing parenthesis of "clamp(x)" is taken off and the bounds
    // are added, giving "clamp(x, 0.0, 1.0)". Float bounds work for vectors too.
    v.code.pop_back();
    v.code += ", 0.0, 1.0)";
    return maybe_fold(v, t, [](const std::vector<double>& x) { return std::clamp(x[0], 0.0, 1.0); });
  }
  if (n == "abs" || n == "sign") {
    count(1);
    const Type t = unify(0, 0, false);
    if (n == "sign" && t.scalar == Scalar::U32) fail(e.pos, "sign doesn't take u32");
    // An unsigned value is its own absolute value, and GLSL's `abs` has no unsigned form.
    if (n == "abs" && t.scalar == Scalar::U32) return concrete_val(args[0], e.pos);
    Val v = emit(n, t, t);
    // The name is captured by reference, which holds because `maybe_fold` calls the function
    // before it returns. The sign is a difference of two tests: -3 gives 0 - 1 = -1.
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
    // GLSL's `atan` with two arguments is WGSL's `atan2`, with y first in both.
    Val v = emit(n == "atan2" ? "atan" : n, t, t);
    return maybe_fold(v, t, [&](const std::vector<double>& x) {
      if (n == "pow") return std::pow(x[0], x[1]);
      if (n == "atan2") return std::atan2(x[0], x[1]);
      // The edge comes first: `step(0.5, 0.5)` is 1 and `step(0.5, 0.4)` is 0.
      return x[1] >= x[0] ? 1.0 : 0.0;
    });
  }
  if (n == "clamp") {
    count(3);
    const Type t = unify(0, 2, false);
    Val v = emit("clamp", t, t);
    // Written out because `std::clamp` is undefined when the low bound is above the high one. Here
    // `clamp(5, 8, 3)` gives max(5, 8) = 8, then min(8, 3) = 3.
    return maybe_fold(v, t, [](const std::vector<double>& x) { return std::min(std::max(x[0], x[1]), x[2]); });
  }
  if (n == "fma" || n == "smoothstep") {
    count(3);
    const Type t = unify(0, 2, true);
    Val v = emit(n, t, t);
    return maybe_fold(v, t, [&](const std::vector<double>& x) {
      if (n == "fma") return x[0] * x[1] + x[2];
      // `smoothstep(0, 2, 1)` gives k = 0.5 and then 0.25 * 2 = 0.5.
      const double k = std::clamp((x[2] - x[0]) / (x[1] - x[0]), 0.0, 1.0);
      return k * k * (3 - 2 * k);
    });
  }
  if (n == "mix") {
    count(3);
    // Only the two ends are unified at first, because the blend factor may be a scalar beside
    // vectors.
    const Type t = unify(0, 1, true);
    // Built by hand, as `emit` would convert the factor to the vector type. Nothing is folded, the
    // result being a vector.
    if (args[2].type.is_scalar() && t.is_vector()) {
      numeric(args[2], 2);
      const Type ct = concrete(t);
      return Val{ct, "mix(" + as(args[0], ct, e.args[0]->pos) + ", " + as(args[1], ct, e.args[1]->pos) + ", " +
                         as(args[2], f32(), e.args[2]->pos) + ")"};
    }
    const Type all = unify(0, 2, true);
    Val v = emit("mix", all, all);
    // `mix(2, 6, 0.25)` gives 2 + 4 * 0.25 = 3.
    return maybe_fold(v, all, [](const std::vector<double>& x) { return x[0] + (x[1] - x[0]) * x[2]; });
  }
  if (n == "select") {
    count(3);
    const Val& c = args[2];
    if (!c.type.is_numeric_or_bool() || c.type.scalar != Scalar::Bool) fail(e.args[2]->pos, "select's condition is a bool");
    Type t;
    // Numbers and bools may differ in being abstract and are merged; other types must be exactly
    // the same.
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
    // WGSL gives the value for false first and the one for true second. GLSL's `mix` with a bool
    // vector picks its second argument where the condition is true, so the order is kept here,
    // while the conditional expression below needs it swapped: `select(0.0, 1.0, c)` becomes "(c ?
    // 1.0 : 0.0)".
    if (c.type.is_vector()) return Val{t, "mix(" + a + ", " + b + ", " + c.code + ")"};
    return Val{t, "(" + c.code + " ? " + b + " : " + a + ")"};
  }
  if (n == "all" || n == "any") {
    count(1);
    if (!args[0].type.is_numeric_or_bool() || args[0].type.scalar != Scalar::Bool) fail(e.pos, n + " takes bools");
    // GLSL's `all` and `any` take only vectors; for a single bool the answer is the bool itself.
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
    // GLSL's `dot` is for floats only, so integer vectors call a generated function. For two
    // components its body returns "a[0] * b[0] + a[1] * b[1]". Being a function, it has each
    // argument expression evaluated once, though every component is read.
    const std::string g = glsl_name(ct), s = glsl_name(Type::scalar_of(ct.scalar));
    std::string sum;
    for (int i = 0; i < ct.n; ++i) sum += std::string(i ? " + " : "") + "a[" + std::to_string(i) + "] * b[" + std::to_string(i) + "]";
    const std::string h = helper("fx_dot_" + g, s + " fx_dot_" + g + "(" + g + " a, " + g + " b) { return " + sum + "; }\n");
    return Val{Type::scalar_of(ct.scalar), h + "(" + a + ", " + b + ")"};
  }
  if (n == "length" || n == "normalize") {
    count(1);
    const Type t = unify(0, 0, true);
    // `length` takes a scalar too, in WGSL as in GLSL, while WGSL's `normalize` needs a vector.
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
    // The third argument is a scalar ratio, so it stays out of the unifying and is converted to
    // f32 by itself below.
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
    // Transposing swaps the two sizes: 2 columns of 3 rows become 3 columns of 2 rows.
    return Val{Type::matrix_of(m.type.n, m.type.cols), "transpose(" + m.code + ")"};
  }
  if (n == "pack4x8unorm" || n == "pack4x8snorm" || n == "pack2x16unorm" || n == "pack2x16snorm") {
    count(1);
    const int w = n.starts_with("pack4") ? 4 : 2;
    // GLSL puts the kind before the layout: `pack4x8unorm` becomes "packUnorm4x8". The digit after
    // "pack" is also the number of components the argument must have.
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
    // GLSL's `bitCount` returns signed integers even for unsigned input, whereas WGSL keeps the
    // argument's type, hence the conversion back.
    return Val{ct, glsl_name(ct) + "(bitCount(" + a + "))"};
  }
  if (n.starts_with("texture")) return texture(e, args);
  static const std::set<std::string> kUnsupported = {"arrayLength", "modf", "frexp", "ldexp", "quantizeToF16",
                                                     "firstLeadingBit", "firstTrailingBit", "extractBits",
                                                     "insertBits", "countLeadingZeros", "countTrailingZeros",
                                                     "workgroupBarrier", "storageBarrier", "textureBarrier"};
  // These are real WGSL names, so the user learns that they aren't available here rather than that
  // they are unknown.
  if (kUnsupported.contains(n)) fail(e.pos, n + " isn't taken in a shader effect");
  fail(e.pos, "unknown function '" + n + "'");
}

Val Translator::texture(const Expr& e, std::vector<Val>& args) {
  const std::string& n = e.text;
  // Charged before the name is looked at, so each texture call adds the same amount,
  // `textureDimensions` included.
  cost(4);
  if (args.empty()) fail(e.pos, n + " needs a texture");
  const Val& t = args[0];
  const bool three = t.type.kind == Type::Kind::Texture3D;
  if (t.type.kind != Type::Kind::Texture2D && !three) fail(e.args[0]->pos, n + " needs image, second or cube");
  const Type coords = vec(three ? 3 : 2);
  const std::string sampler = three ? "sampler3D" : "sampler2D";
  // Only the argument's type is checked; the code written below names `pick` itself.
  auto needs_sampler = [&]() {
    if (args.size() < 2 || args[1].type.kind != Type::Kind::Sampler) fail(e.pos, n + " needs the sampler pick");
  };
  if (n == "textureSample") {
    if (args.size() != 3) fail(e.pos, "textureSample takes a texture, a sampler and coordinates");
    needs_sampler();
    // WGSL passes texture and sampler separately; GLSL for Vulkan joins them at the call, as in
    // "sampler2D(image, pick)".
    return Val{vec(4), "texture(" + sampler + "(" + t.code + ", pick), " + as(args[2], coords, e.args[2]->pos) + ")"};
  }
  if (n == "textureSampleLevel") {
    if (args.size() != 4) fail(e.pos, "textureSampleLevel takes a texture, a sampler, coordinates and a level");
    needs_sampler();
    // The level is given by the caller, so unlike `textureSample` this doesn't depend on
    // derivatives between neighbouring points.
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
    // Coordinates may be i32 or u32; both are made signed so that the clamp can work against 0. In
    // a 100 by 50 picture (120, -3) becomes (99, 0).
    const std::string iv = three ? "ivec3" : "ivec2";
    // Clamped to the picture: a load never reads outside it (WGSL allows either).
    return Val{vec(4), "texelFetch(" + t.code + ", clamp(" + iv + "(" + concrete_val(c, e.pos).code + "), " + iv +
                           "(0), textureSize(" + t.code + ", 0) - 1), 0)"};
  }
  if (n == "textureDimensions") {
    if (args.size() > 2) fail(e.pos, "textureDimensions takes a texture and a level");
    // `textureSize` returns signed integers, but WGSL's dimensions are u32; without the conversion
    // the GLSL type wouldn't match the type recorded here.
    return Val{vec(three ? 3 : 2, Scalar::U32),
               std::string(three ? "uvec3" : "uvec2") + "(textureSize(" + t.code + ", 0))"};
  }
  fail(e.pos, n + " isn't taken in a shader effect");
}

}  // namespace corvalith::ziroraraz::wgsl
