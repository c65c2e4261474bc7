/*
 * Builds expression trees by recursive descent. expression() reads one unary operand first,
 * because the operator after it decides which rule applies: a chain of one bitwise operator, or
 * comparisons that may be joined by '&&' or '||'. That is why the methods ending in _from take an
 * operand already read and carry on from it, each handing it to the tighter-binding one before
 * looking for its own operators. Operands come from unary(), then postfix(), then primary(), which
 * returns to expression() for parentheses and call arguments. An operator that no rule takes stays
 * unread, for the caller's expect() to refuse.
 */
#include "ziroraraz/gpu/wgsl/wgsl_parser.hpp"

#include <array>

namespace corvalith::ziroraraz::wgsl {

// Expressions, with WGSL's rules on which operators may meet without parentheses.
ExprPtr Parser::binary(std::string op, Pos pos, ExprPtr a, ExprPtr b) {
  auto e = std::make_unique<Expr>();
  e->kind = Expr::Kind::Binary;
  e->pos = pos;
  e->text = std::move(op);
  e->args.push_back(std::move(a));
  e->args.push_back(std::move(b));
  return e;
}

std::expected<ExprPtr, Error> Parser::expression() {
  Depth d(depth_);
  if (auto e = too_deep()) return std::unexpected(*e);
  auto first = unary();
  if (!first) return first;
  // Bitwise operands are bare unary expressions, so `a & b == c` stops before '==' and needs
  // parentheses.
  if (is("&") || is("|") || is("^")) {
    const std::string op = peek().text;
    ExprPtr acc = std::move(*first);
    while (is(op)) {
      const Pos pos = next().pos;
      auto rhs = unary();
      if (!rhs) return rhs;
      acc = binary(op, pos, std::move(acc), std::move(*rhs));
    }
    // The loop took one operator only: `a & b | c` ends here on '|', while `(a & b) | c` passes,
    // since the parentheses make a single operand.
    if (is("&") || is("|") || is("^") || is("&&") || is("||")) {
      return std::unexpected(error_here("mixing these operators needs parentheses"));
    }
    return acc;
  }
  auto rel = relational_from(std::move(*first));
  if (!rel) return rel;
  if (is("&&") || is("||")) {
    const std::string op = peek().text;
    ExprPtr acc = std::move(*rel);
    while (is(op)) {
      const Pos pos = next().pos;
      auto rhs = unary();
      if (!rhs) return rhs;
      // Here an operand may be a whole comparison, so `a < b && c < d` joins two of them.
      auto r = relational_from(std::move(*rhs));
      if (!r) return r;
      acc = binary(op, pos, std::move(acc), std::move(*r));
    }
    if (is("&&") || is("||")) return std::unexpected(error_here("mixing '&&' and '||' needs parentheses"));
    return acc;
  }
  return rel;
}

// An array count: an expression whose '>' would close the template.
std::expected<ExprPtr, Error> Parser::shift_free_expression() {
  auto first = unary();
  if (!first) return first;
  return additive_from(std::move(*first));
}

std::expected<ExprPtr, Error> Parser::relational_from(ExprPtr first) {
  auto lhs = shift_from(std::move(first));
  if (!lhs) return lhs;
  for (std::string_view op : {"<", ">", "<=", ">=", "==", "!="}) {
    if (is(op)) {
      const Pos pos = peek().pos;
      const std::string o = next().text;
      auto u = unary();
      if (!u) return u;
      auto rhs = shift_from(std::move(*u));
      if (!rhs) return rhs;
      // At most one comparison fits at this level: `a < b < c` is refused, `(a < b) == c` is fine.
      for (std::string_view again : {"<", ">", "<=", ">=", "==", "!="}) {
        if (is(again)) return std::unexpected(error_here("comparisons can't be chained"));
      }
      return binary(o, pos, std::move(*lhs), std::move(*rhs));
    }
  }
  return lhs;
}

std::expected<ExprPtr, Error> Parser::shift_from(ExprPtr first) {
  if (is("<<") || is(">>")) {
    const Pos pos = peek().pos;
    const std::string op = next().text;
    auto rhs = unary();
    if (!rhs) return rhs;
    // Both operands of a shift must be unary. This refuses `a << b + 1`; the check at the end of
    // additive_from() refuses `a + 1 << b`.
    if (is("<<") || is(">>") || is("+") || is("-") || is("*") || is("/") || is("%")) {
      return std::unexpected(error_here("a shift's operands need parentheses"));
    }
    return binary(op, pos, std::move(first), std::move(*rhs));
  }
  return additive_from(std::move(first));
}

std::expected<ExprPtr, Error> Parser::additive_from(ExprPtr first) {
  auto lhs = multiplicative_from(std::move(first));
  if (!lhs) return lhs;
  ExprPtr acc = std::move(*lhs);
  // Folds to the left: `a - b * c + d` becomes `(a - (b * c)) + d`, because each right-hand side
  // goes through multiplicative_from() before it's joined.
  while (is("+") || is("-")) {
    const Pos pos = peek().pos;
    const std::string op = next().text;
    auto u = unary();
    if (!u) return u;
    auto rhs = multiplicative_from(std::move(*u));
    if (!rhs) return rhs;
    acc = binary(op, pos, std::move(acc), std::move(*rhs));
  }
  if (is("<<") || is(">>")) return std::unexpected(error_here("a shift's operands need parentheses"));
  return acc;
}

std::expected<ExprPtr, Error> Parser::multiplicative_from(ExprPtr first) {
  ExprPtr acc = std::move(first);
  while (is("*") || is("/") || is("%")) {
    const Pos pos = peek().pos;
    const std::string op = next().text;
    auto rhs = unary();
    if (!rhs) return rhs;
    acc = binary(op, pos, std::move(acc), std::move(*rhs));
  }
  return acc;
}

// Calls itself for its operand, so `-!x` nests two nodes and adds a level of depth for each sign.
// Postfix parts bind tighter: `-a.x` negates the member.
std::expected<ExprPtr, Error> Parser::unary() {
  Depth d(depth_);
  if (auto e = too_deep()) return std::unexpected(*e);
  if (is("-") || is("!") || is("~")) {
    auto e = std::make_unique<Expr>();
    e->kind = Expr::Kind::Unary;
    e->pos = peek().pos;
    e->text = next().text;
    auto operand = unary();
    if (!operand) return operand;
    e->args.push_back(std::move(*operand));
    return e;
  }
  // In operand position these can only take an address or follow a pointer; `&&x` arrives as the
  // single token '&&'.
  if (is("&") || is("*") || is("&&")) return std::unexpected(error_here("pointers aren't taken in a shader effect"));
  return postfix();
}

std::expected<ExprPtr, Error> Parser::postfix() {
  auto base = primary();
  if (!base) return base;
  ExprPtr e = std::move(*base);
  // Each turn wraps what has been read so far, so `a.b[1]` is an Index node whose first argument
  // is the Member node for `a.b`. The node's place is that of the '.' or '['.
  for (;;) {
    if (is(".")) {
      const Pos pos = next().pos;
      if (peek().kind != Token::Kind::Ident) return std::unexpected(error_here("expected a member name after '.'"));
      auto m = std::make_unique<Expr>();
      m->kind = Expr::Kind::Member;
      m->pos = pos;
      m->text = next().text;
      m->args.push_back(std::move(e));
      e = std::move(m);
    } else if (is("[")) {
      const Pos pos = next().pos;
      auto index = expression();
      if (!index) return index;
      if (auto err = expect("]")) return std::unexpected(*err);
      auto m = std::make_unique<Expr>();
      m->kind = Expr::Kind::Index;
      m->pos = pos;
      m->args.push_back(std::move(e));
      m->args.push_back(std::move(*index));
      e = std::move(m);
    } else {
      return e;
    }
  }
}

std::expected<ExprPtr, Error> Parser::primary() {
  const Token& t = peek();
  auto e = std::make_unique<Expr>();
  e->pos = t.pos;
  if (t.kind == Token::Kind::Int || t.kind == Token::Kind::Float) {
    e->kind = t.kind == Token::Kind::Int ? Expr::Kind::Int : Expr::Kind::Float;
    e->text = next().text;
    return e;
  }
  if (is("(")) {
    next();
    auto inner = expression();
    if (!inner) return inner;
    if (auto err = expect(")")) return std::unexpected(*err);
    // Parentheses leave no node of their own; the grouping lives on in the tree's shape alone.
    return inner;
  }
  if (t.kind != Token::Kind::Ident) return std::unexpected(error_here("expected an expression, found " + describe(t)));
  if (t.text == "true" || t.text == "false") {
    e->kind = Expr::Kind::Bool;
    e->text = next().text;
    return e;
  }
  if (is_keyword(t.text)) return std::unexpected(error_here("expected an expression, found '" + t.text + "'"));
  const std::string word = t.text;
  // Only the built-in type generators take template arguments in an expression.
  static constexpr std::array<std::string_view, 16> kGenerators = {
      "vec2", "vec3", "vec4", "mat2x2", "mat2x3", "mat2x4", "mat3x2", "mat3x3", "mat3x4", "mat4x2",
      "mat4x3", "mat4x4", "array", "bitcast", "ptr", "atomic"};
  bool generator = false;
  for (auto g : kGenerators) generator = generator || g == word;
  // The word is still unread, hence the look one token ahead. For any other name '<' means
  // less-than, so `a < b` stays a comparison.
  if (generator && is("<", 1)) {
    auto ty = type();
    if (!ty) return std::unexpected(ty.error());
    e->type = std::move(*ty);
    e->text = word;
    // A type with template arguments has to be called, as in `vec2<f32>(x, y)`. A bare `vec2(x,
    // y)` takes the branch below and leaves e->type unset.
    if (!is("(")) return std::unexpected(error_here("expected '(' after the type " + word));
  } else {
    e->text = next().text;
  }
  if (is("(")) {
    next();
    e->kind = Expr::Kind::Call;
    // Takes an empty list and a trailing comma, so `f()` and `f(a,)` both pass. The callee is in
    // e->text, and args holds just the arguments.
    while (!is(")")) {
      auto a = expression();
      if (!a) return a;
      e->args.push_back(std::move(*a));
      if (!is(",")) break;
      next();
    }
    if (auto err = expect(")")) return std::unexpected(*err);
    return e;
  }
  e->kind = Expr::Kind::Ident;
  return e;
}

}  // namespace corvalith::ziroraraz::wgsl
