// The syntax tree of a shader effect's WGSL text: the part of the language an
// effect function needs (functions, constants, aliases, let/var, if, switch,
// for/loop/while, the built-in maths and texture calls).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvalith::ziroraraz::wgsl {

struct Pos {
  std::uint32_t line = 1;
  std::uint32_t col = 1;
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

// A type as written: a name with its template arguments (types, or an array's
// element count).
struct TypeSyntax {
  Pos pos;
  std::string name;
  std::vector<TypeSyntax> args;
  std::shared_ptr<Expr> count;  // array<T, count>
};

struct Expr {
  enum class Kind : std::uint8_t { Int, Float, Bool, Ident, Call, Member, Index, Unary, Binary };
  Kind kind = Kind::Int;
  Pos pos;
  std::string text;  // literal text, name, member, or operator
  std::optional<TypeSyntax> type;  // a call of a written type: vec2<f32>(...), array<f32, 3>(...)
  std::vector<ExprPtr> args;       // call arguments, operands, the indexed or member's base
};

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

struct SwitchCase {
  Pos pos;
  std::vector<ExprPtr> selectors;  // empty with `default` alone
  bool has_default = false;
  Block body;
};

struct Stmt {
  enum class Kind : std::uint8_t {
    Block, Let, Var, Const, Assign, Increment, Decrement, Call, Phony, If, Switch, For, While, Loop,
    Break, BreakIf, Continue, Return, Discard
  };
  Kind kind = Kind::Block;
  Pos pos;
  std::string name;                 // declared name; assignment operator ("=", "+=", ...)
  std::optional<TypeSyntax> type;   // a declaration's written type
  ExprPtr target;                   // assignment target, increment target
  ExprPtr value;                    // initializer, assigned value, condition, returned value, call
  Block body;                       // block, if's then, loop bodies
  Block otherwise;                  // if's else (one nested if for else-if)
  Block continuing;                 // loop's continuing block (may end in BreakIf)
  StmtPtr init, update;             // for
  std::vector<SwitchCase> cases;
};

struct Param {
  Pos pos;
  std::string name;
  TypeSyntax type;
};

struct Function {
  Pos pos;
  std::string name;
  std::vector<Param> params;
  std::optional<TypeSyntax> result;
  Block body;
};

struct ConstDecl {
  Pos pos;
  std::string name;
  std::optional<TypeSyntax> type;
  ExprPtr value;
};

struct Alias {
  Pos pos;
  std::string name;
  TypeSyntax type;
};

struct Module {
  std::vector<Function> functions;
  std::vector<ConstDecl> consts;
  std::vector<Alias> aliases;
};

struct Error {
  Pos pos;
  std::string text;
};

}  // namespace corvalith::ziroraraz::wgsl
