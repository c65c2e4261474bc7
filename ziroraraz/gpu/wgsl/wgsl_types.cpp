/*
 * Compares, converts and names the types of translated expressions. The functions that take a Type
 * branch on its kind and follow elem down through arrays, so a nested array is judged by its
 * innermost element as well as its sizes. None of them changes its argument: a changed type is
 * built anew, because elem is shared and const. An array must have its elem set, as it is
 * dereferenced without a check.
 */
#include "ziroraraz/gpu/wgsl/wgsl_types.hpp"

namespace corvalith::ziroraraz::wgsl {

// Strict identity: an abstract int and an i32 differ here, while converts would accept the pair.
// Kinds without a size or element, such as samplers, match on kind alone.
bool same_type(const Type& a, const Type& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Type::Kind::Scalar: return a.scalar == b.scalar;
    case Type::Kind::Vector: return a.scalar == b.scalar && a.n == b.n;
    case Type::Kind::Matrix: return a.scalar == b.scalar && a.n == b.n && a.cols == b.cols;
    case Type::Kind::Array: return a.count == b.count && same_type(*a.elem, *b.elem);
    default: return true;
  }
}

bool is_float_scalar(Scalar s) { return s == Scalar::F32 || s == Scalar::AbstractFloat; }
bool is_int_scalar(Scalar s) { return s == Scalar::I32 || s == Scalar::U32 || s == Scalar::AbstractInt; }

bool is_abstract(const Type& t) {
  switch (t.kind) {
    case Type::Kind::Scalar:
    case Type::Kind::Vector:
    case Type::Kind::Matrix: return t.scalar == Scalar::AbstractInt || t.scalar == Scalar::AbstractFloat;
    case Type::Kind::Array: return is_abstract(*t.elem);
    default: return false;
  }
}

Type with_scalar(const Type& t, Scalar s) {
  // An array's own scalar field is only the F32 filler from array_of, so the change has to reach
  // the innermost element.
  if (t.kind == Type::Kind::Array) return Type::array_of(with_scalar(*t.elem, s), t.count);
  Type out = t;
  out.scalar = s;
  return out;
}

Type concrete(const Type& t) {
  if (t.kind == Type::Kind::Array) return Type::array_of(concrete(*t.elem), t.count);
  Type out = t;
  if (out.scalar == Scalar::AbstractInt) out.scalar = Scalar::I32;
  if (out.scalar == Scalar::AbstractFloat) out.scalar = Scalar::F32;
  return out;
}

namespace {
// Conversion runs one way, from abstract to concrete or from abstract int to abstract float. An
// i32 never becomes an f32, and a bool stays a bool.
bool scalar_converts(Scalar from, Scalar to) {
  if (from == to) return true;
  if (from == Scalar::AbstractInt) {
    return to == Scalar::I32 || to == Scalar::U32 || to == Scalar::F32 || to == Scalar::AbstractFloat;
  }
  if (from == Scalar::AbstractFloat) return to == Scalar::F32;
  return false;
}
}  // namespace

// Shapes must match exactly: vec3 of abstract ints converts to vec3<f32>, but a scalar does not
// convert to a vector, since no splat happens here.
bool converts(const Type& from, const Type& to) {
  if (from.kind != to.kind) return false;
  switch (from.kind) {
    case Type::Kind::Scalar: return scalar_converts(from.scalar, to.scalar);
    case Type::Kind::Vector: return from.n == to.n && scalar_converts(from.scalar, to.scalar);
    case Type::Kind::Matrix:
      return from.n == to.n && from.cols == to.cols && scalar_converts(from.scalar, to.scalar);
    case Type::Kind::Array: return from.count == to.count && converts(*from.elem, *to.elem);
    default: return true;
  }
}

namespace {
std::string scalar_wgsl(Scalar s) {
  switch (s) {
    case Scalar::Bool: return "bool";
    case Scalar::I32: return "i32";
    case Scalar::U32: return "u32";
    case Scalar::F32: return "f32";
    case Scalar::AbstractInt: return "abstract-int";
    case Scalar::AbstractFloat: return "abstract-float";
  }
  return "?";
}
std::string scalar_glsl(Scalar s) {
  switch (s) {
    case Scalar::Bool: return "bool";
    case Scalar::I32:
    case Scalar::AbstractInt: return "int";
    case Scalar::U32: return "uint";
    case Scalar::F32:
    case Scalar::AbstractFloat: return "float";
  }
  return "float";
}
std::string vector_prefix(Scalar s) {
  switch (s) {
    case Scalar::Bool: return "b";
    case Scalar::I32:
    case Scalar::AbstractInt: return "i";
    case Scalar::U32: return "u";
    default: return "";
  }
}
}  // namespace

std::string wgsl_name(const Type& t) {
  switch (t.kind) {
    case Type::Kind::Void: return "nothing";
    case Type::Kind::Scalar: return scalar_wgsl(t.scalar);
    case Type::Kind::Vector: return "vec" + std::to_string(t.n) + "<" + scalar_wgsl(t.scalar) + ">";
    case Type::Kind::Matrix:
      // Columns come before rows, the reverse of the field order: n = 3 and cols = 2 give
      // "mat2x3<f32>".
      return "mat" + std::to_string(t.cols) + "x" + std::to_string(t.n) + "<" + scalar_wgsl(t.scalar) + ">";
    case Type::Kind::Array: return "array<" + wgsl_name(*t.elem) + ", " + std::to_string(t.count) + ">";
    case Type::Kind::Texture2D: return "texture_2d<f32>";
    case Type::Kind::Texture3D: return "texture_3d<f32>";
    case Type::Kind::Sampler: return "sampler";
    case Type::Kind::Uniforms: return "F";
  }
  return "?";
}

std::string glsl_name(const Type& t) {
  switch (t.kind) {
    case Type::Kind::Scalar: return scalar_glsl(t.scalar);
    case Type::Kind::Vector: return vector_prefix(t.scalar) + "vec" + std::to_string(t.n);
    case Type::Kind::Matrix: return "mat" + std::to_string(t.cols) + "x" + std::to_string(t.n);
    case Type::Kind::Array: {
      // The base name comes from the innermost element and the sizes follow, outermost first: 3
      // arrays of 2 floats give "float[3][2]". Appending a size at each level of recursion would
      // turn them round.
      const Type* inner = &t;
      while (inner->kind == Type::Kind::Array) inner = inner->elem.get();
      return glsl_name(*inner) + glsl_array_suffix(t);
    }
    default: return "void";
  }
}

std::string glsl_array_suffix(const Type& t) {
  std::string s;
  const Type* at = &t;
  while (at->kind == Type::Kind::Array) {
    s += "[" + std::to_string(at->count) + "]";
    at = at->elem.get();
  }
  return s;
}

// Counts innermost elements, a vector or matrix as one: [3][2] gives 6. The count is widened
// before multiplying, since 65536 times 65536 would wrap to 0 in 32 bits.
std::uint64_t element_count(const Type& t) {
  if (t.kind != Type::Kind::Array) return 1;
  return std::uint64_t{t.count} * element_count(*t.elem);
}

}  // namespace corvalith::ziroraraz::wgsl
