// The WGSL-to-GLSL translator's state and steps, shared by the files that translate
// types, expressions, calls, built-ins and statements.
#pragma once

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
#include <string>
#include <string_view>

#include "ziroraraz/gpu/wgsl/wgsl_ast.hpp"
#include "ziroraraz/gpu/wgsl/wgsl_parse.hpp"
#include "ziroraraz/gpu/wgsl/wgsl_to_glsl.hpp"
#include "ziroraraz/gpu/wgsl/wgsl_types.hpp"

namespace corvalith::ziroraraz::wgsl {

// What the effect template gives every effect, as GLSL, and the entry point that calls
// the user's `effect`.
extern const std::string_view kTemplate;
extern const std::string_view kMain;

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
inline std::string mangle(const std::string& name) {
  std::string out = "u0";
  for (char ch : name) {
    out.push_back(ch);
    if (ch == '_') out.push_back('0');
  }
  return out;
}

inline Type f32() { return Type::scalar_of(Scalar::F32); }
inline Type u32() { return Type::scalar_of(Scalar::U32); }
inline Type boolean() { return Type::scalar_of(Scalar::Bool); }
inline Type vec(int n, Scalar s = Scalar::F32) { return Type::vector_of(s, n); }

inline int width_of(const Type& t) { return t.is_vector() ? t.n : 1; }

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
  std::string run();

 private:
  [[noreturn]] void fail(Pos pos, std::string text) { throw Fail{Error{pos, std::move(text)}}; }
  void declare(const std::string& name, Pos pos);
  // Types.
  Type resolve(const TypeSyntax& t);
  void signature(FnInfo& info);
  std::string prototype(const FnInfo& info);
  static std::string glsl_base(const Type& t);
  static std::string glsl_decl_type(const Type& t) { return glsl_name(t); }
  // Literals.
  std::string literal(double v, Scalar s, Pos pos);
  // A value as the given type (the same, or an abstract one made concrete).
  std::string print(const Type& to, const std::vector<double>& vals, Pos pos);
  std::string as(const Val& v, const Type& to, Pos pos);
  Val concrete_val(const Val& v, Pos pos);
  // Costs of the work a point does.
  void cost(long n) { frames_.back().nodes += n; }
  // Module constants.
  Val module_const(const std::string& name, Pos use);
  Val const_value(const std::optional<TypeSyntax>& written, const Expr& e, Pos pos);
  // Names.
  const Local* find_local(const std::string& name) const;
  void add_local(const std::string& name, Pos pos, Local local);
  Val ident(const Expr& e);
  // Expressions.
  Val expr(const Expr& e);
  Val int_literal(const Expr& e);
  Val float_literal(const Expr& e);
  Val member(const Expr& e);
  Val index(const Expr& e);
  Val unary(const Expr& e);
  // The common element scalar of two operands, abstract ones taking the other's.
  std::optional<Scalar> common(Scalar a, Scalar b);
  std::string helper(const std::string& name, const std::string& text);
  std::string float_mod(const Type& t);
  // WGSL's integer division and remainder: by zero, or the lowest i32 by -1, they
  // give the dividend and 0.
  std::string int_div(const Type& t, bool remainder);
  std::optional<std::vector<double>> fold(const std::string& op, const Val& a, const Val& b, Scalar s,
                                          int width, Pos pos);
  Val binary(const Expr& e);
  // Calls: constructors and conversions, the template's functions, built-ins and
  // the user's functions.
  Val call(const Expr& e);
  bool is_type_name(const std::string& n);
  std::vector<Val> args_of(const Expr& e);
  Val user_call(FnInfo& info, const Expr& e);
  Val template_call(const Expr& e);
  Val construct_named(const Expr& e);
  Val construct(const Type& t, const Expr& e, bool);
  Val bitcast(const Type& t, const Expr& e);
  // A value of type t from the arguments (zero value, conversion, splat or pieces).
  Val build(const Type& t, std::vector<Val>& args, const Expr& e);
  std::string zero(const Type& t);
  // Built-in functions.
  Val builtin(const Expr& e);
  Val texture(const Expr& e, std::vector<Val>& args);
  // Statements.
  void line(const std::string& s) { body_ += std::string(static_cast<std::size_t>(indent_) * 2, ' ') + s + "\n"; }
  void block(const Block& b);
  std::string declaration(const Stmt& s);
  std::string simple(const Stmt& s);
  static Expr clone(const Expr& e);
  void condition(const Expr& e, std::string& code);
  std::string guard();
  void end_guard();
  void statement(const Stmt& s);
  void switch_statement(const Stmt& s);
  void loop_statement(const Stmt& s);
  void guarded_loop(const std::string& head, const std::string& g, const Block& body);
  // Whether the end of a block can be reached.
  bool falls_through(const Block& b);
  static bool breaks_out(const Block& b);
  bool falls_through(const Stmt& s);
  void translate_function(FnInfo& info);
  void check_recursion();
  long cost_of(const std::string& fn);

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

}  // namespace corvalith::ziroraraz::wgsl
