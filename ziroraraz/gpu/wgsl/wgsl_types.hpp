// The types a shader effect's WGSL works with, with WGSL's rules for abstract
// numbers (literals and constants take the type their use asks for).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace corvalith::ziroraraz::wgsl {

enum class Scalar : std::uint8_t { Bool, I32, U32, F32, AbstractInt, AbstractFloat };

struct Type {
  enum class Kind : std::uint8_t { Void, Scalar, Vector, Matrix, Array, Texture2D, Texture3D, Sampler, Uniforms };
  Kind kind = Kind::Void;
  Scalar scalar = Scalar::F32;  // scalars, vectors' and matrices' elements
  int n = 0;                    // a vector's size, a matrix's rows
  int cols = 0;                 // a matrix's columns
  std::shared_ptr<const Type> elem;  // an array's element
  std::uint32_t count = 0;           // an array's size

  static Type scalar_of(Scalar s) { return Type{Kind::Scalar, s, 0, 0, nullptr, 0}; }
  static Type vector_of(Scalar s, int n) { return Type{Kind::Vector, s, n, 0, nullptr, 0}; }
  static Type matrix_of(int cols, int rows) { return Type{Kind::Matrix, Scalar::F32, rows, cols, nullptr, 0}; }
  static Type array_of(Type elem, std::uint32_t count) {
    return Type{Kind::Array, Scalar::F32, 0, 0, std::make_shared<const Type>(std::move(elem)), count};
  }
  static Type of(Kind k) { return Type{k, Scalar::F32, 0, 0, nullptr, 0}; }

  [[nodiscard]] bool is_scalar() const { return kind == Kind::Scalar; }
  [[nodiscard]] bool is_vector() const { return kind == Kind::Vector; }
  [[nodiscard]] bool is_numeric_or_bool() const { return is_scalar() || is_vector(); }
};

[[nodiscard]] bool same_type(const Type& a, const Type& b);
[[nodiscard]] bool is_abstract(const Type& t);
[[nodiscard]] bool is_float_scalar(Scalar s);
[[nodiscard]] bool is_int_scalar(Scalar s);  // i32, u32 and abstract ints
// Abstract numbers made concrete: abstract ints become i32, abstract floats f32.
[[nodiscard]] Type concrete(const Type& t);
// Whether a value of `from` may stand where `to` is asked for.
[[nodiscard]] bool converts(const Type& from, const Type& to);
// The same shape with another element scalar.
[[nodiscard]] Type with_scalar(const Type& t, Scalar s);
[[nodiscard]] std::string wgsl_name(const Type& t);
[[nodiscard]] std::string glsl_name(const Type& t);
// For declarations: the base name and the array suffix ("float", "[3][2]").
[[nodiscard]] std::string glsl_array_suffix(const Type& t);
[[nodiscard]] std::uint64_t element_count(const Type& t);

}  // namespace corvalith::ziroraraz::wgsl
