/*
 * Reads function bodies into statement trees. block() calls statement() until its '}', and
 * statement() picks a reader by the first word, falling back on simple_statement() for
 * declarations, assignments, increments and calls. simple_statement() leaves the token after it
 * unread, because a ';' ends it in a block but a ')' ends it in a for loop's update. The compound
 * statements come back to block() or statement() for their bodies, and the first error goes
 * straight up through all of them.
 */
#include "ziroraraz/gpu/wgsl/wgsl_parser.hpp"

#include <array>

namespace corvalith::ziroraraz::wgsl {

std::expected<Block, Error> Parser::block() {
  Depth d(depth_);
  if (auto e = too_deep()) return std::unexpected(*e);
  if (auto e = expect("{")) return std::unexpected(*e);
  Block b;
  while (!is("}")) {
    // The end of the text isn't a '}', so it's tested apart, to name the unclosed block in the
    // error.
    if (at_end()) return std::unexpected(error_here("a block isn't closed with '}'"));
    if (is(";")) {
      next();
      continue;
    }
    auto s = statement();
    if (!s) return std::unexpected(s.error());
    b.push_back(std::move(*s));
  }
  next();
  return b;
}

StmtPtr Parser::make(Stmt::Kind kind, Pos pos) {
  auto s = std::make_unique<Stmt>();
  s->kind = kind;
  s->pos = pos;
  return s;
}

// Counts a level of its own besides the one block() counts, so a block nested in a block goes two
// levels deeper.
std::expected<StmtPtr, Error> Parser::statement() {
  Depth d(depth_);
  if (auto e = too_deep()) return std::unexpected(*e);
  const Token& t = peek();
  const Pos pos = t.pos;
  if (is("@")) return std::unexpected(error_here("statement attributes aren't taken in a shader effect"));
  if (is("{")) {
    auto b = block();
    if (!b) return std::unexpected(b.error());
    auto s = make(Stmt::Kind::Block, pos);
    s->body = std::move(*b);
    return s;
  }
  if (t.kind == Token::Kind::Ident) {
    // The keyword is still unread here; these readers eat it themselves and take their place from
    // it.
    if (t.text == "if") return if_statement();
    if (t.text == "switch") return switch_statement();
    if (t.text == "for") return for_statement();
    if (t.text == "while") {
      next();
      auto s = make(Stmt::Kind::While, pos);
      auto c = expression();
      if (!c) return std::unexpected(c.error());
      s->value = std::move(*c);
      auto b = block();
      if (!b) return std::unexpected(b.error());
      s->body = std::move(*b);
      return s;
    }
    if (t.text == "loop") return loop_statement();
    if (t.text == "break") {
      next();
      auto s = make(Stmt::Kind::Break, pos);
      // loop_statement() picks up a `break if` directly inside a continuing block before it calls
      // statement(), so one that gets here stands somewhere else.
      if (is_word("if")) return std::unexpected(error_here("'break if' belongs at the end of a continuing block"));
      if (auto e = expect(";")) return std::unexpected(*e);
      return s;
    }
    if (t.text == "continue") {
      next();
      if (auto e = expect(";")) return std::unexpected(*e);
      return make(Stmt::Kind::Continue, pos);
    }
    if (t.text == "discard") {
      next();
      if (auto e = expect(";")) return std::unexpected(*e);
      return make(Stmt::Kind::Discard, pos);
    }
    if (t.text == "return") {
      next();
      auto s = make(Stmt::Kind::Return, pos);
      // A bare `return;` leaves s->value unset. Whether the function needs a value isn't known
      // here.
      if (!is(";")) {
        auto v = expression();
        if (!v) return std::unexpected(v.error());
        s->value = std::move(*v);
      }
      if (auto e = expect(";")) return std::unexpected(*e);
      return s;
    }
    if (t.text == "const_assert") return std::unexpected(error_here("const_assert isn't taken in a shader effect"));
  }
  auto s = simple_statement();
  if (!s) return s;
  if (auto e = expect(";")) return std::unexpected(*e);
  return s;
}

// Declarations, assignments, increments and calls: what for's init and update hold too.
std::expected<StmtPtr, Error> Parser::simple_statement() {
  const Token& t = peek();
  const Pos pos = t.pos;
  if (t.kind == Token::Kind::Ident && (t.text == "let" || t.text == "var" || t.text == "const")) {
    const std::string word = next().text;
    auto s = make(word == "let" ? Stmt::Kind::Let : word == "var" ? Stmt::Kind::Var : Stmt::Kind::Const, pos);
    // The '<' has to be caught before name(), or `var<private> x` would only be told that a name
    // was expected.
    if (word == "var" && is("<")) return std::unexpected(error_here("a variable's address space isn't taken here"));
    auto n = name();
    if (!n) return std::unexpected(n.error());
    s->name = *n;
    if (is(":")) {
      next();
      auto ty = type();
      if (!ty) return std::unexpected(ty.error());
      s->type = std::move(*ty);
    }
    // `let` and `const` must have a value, while `var` needs a type or a value: `var x: f32;`
    // passes, `var x;` and `let x: f32;` don't.
    if (is("=")) {
      next();
      auto v = expression();
      if (!v) return std::unexpected(v.error());
      s->value = std::move(*v);
    } else if (word != "var") {
      return std::unexpected(error_here("'" + word + " " + s->name + "' needs a value"));
    } else if (!s->type) {
      return std::unexpected(error_here("'var " + s->name + "' needs a type or a value"));
    }
    return s;
  }
  // name() refuses '_', so this form is matched by hand, with a look ahead for the '='. The
  // statement keeps the value and has no target.
  if (t.kind == Token::Kind::Ident && t.text == "_" && is("=", 1)) {
    next(), next();
    auto s = make(Stmt::Kind::Phony, pos);
    auto v = expression();
    if (!v) return std::unexpected(v.error());
    s->value = std::move(*v);
    return s;
  }
  // Reads a unary expression, not a full one, so `a + b;` stops at '+' and ends in the error at
  // the bottom.
  auto lhs = unary();
  if (!lhs) return std::unexpected(lhs.error());
  // A call with no '=' after it is a statement by itself. With '=' it goes on and becomes an
  // assignment's target.
  if ((*lhs)->kind == Expr::Kind::Call && !is("=") ) {
    auto s = make(Stmt::Kind::Call, pos);
    s->value = std::move(*lhs);
    return s;
  }
  if (is("++") || is("--")) {
    // The kind must be chosen before next(), which eats the operator it's chosen by.
    auto s = make(is("++") ? Stmt::Kind::Increment : Stmt::Kind::Decrement, pos);
    next();
    s->target = std::move(*lhs);
    return s;
  }
  static constexpr std::array<std::string_view, 11> kAssign = {"=",  "+=", "-=", "*=",  "/=", "%=",
                                                               "&=", "|=", "^=", "<<=", ">>="};
  // Tokens are compared whole, so '=' can't match the start of a longer operator and the order of
  // the list doesn't matter.
  for (auto op : kAssign) {
    if (is(op)) {
      auto s = make(Stmt::Kind::Assign, pos);
      // For an assignment, name holds the operator, such as "+=", not a variable's name.
      s->name = next().text;
      s->target = std::move(*lhs);
      auto v = expression();
      if (!v) return std::unexpected(v.error());
      s->value = std::move(*v);
      return s;
    }
  }
  return std::unexpected(error_here("expected a statement, found " + describe(peek())));
}

std::expected<StmtPtr, Error> Parser::if_statement() {
  // An `else if` calls this method directly, without passing through statement(), so the level has
  // to be counted here. The tenth `else if` of a chain is ten levels deeper than its first `if`.
  Depth d(depth_);
  if (auto e = too_deep()) return std::unexpected(*e);
  auto s = make(Stmt::Kind::If, next().pos);
  auto c = expression();
  if (!c) return std::unexpected(c.error());
  s->value = std::move(*c);
  auto b = block();
  if (!b) return std::unexpected(b.error());
  s->body = std::move(*b);
  if (is_word("else")) {
    next();
    if (is_word("if")) {
      auto nested = if_statement();
      if (!nested) return nested;
      // An `else if` becomes the single statement of otherwise: `if a {} else if b {} else {}` is
      // an If holding an If, and the last block belongs to the inner one.
      s->otherwise.push_back(std::move(*nested));
    } else {
      auto e = block();
      if (!e) return std::unexpected(e.error());
      s->otherwise = std::move(*e);
    }
  }
  return s;
}

std::expected<StmtPtr, Error> Parser::switch_statement() {
  auto s = make(Stmt::Kind::Switch, next().pos);
  auto v = expression();
  if (!v) return std::unexpected(v.error());
  s->value = std::move(*v);
  if (auto e = expect("{")) return std::unexpected(*e);
  while (!is("}")) {
    if (at_end()) return std::unexpected(error_here("a switch isn't closed with '}'"));
    SwitchCase c;
    c.pos = peek().pos;
    if (is_word("default")) {
      next();
      c.has_default = true;
    } else if (is_word("case")) {
      next();
      // `case 1, 2, default` gives two selectors and sets has_default. Repeated selectors, or a
      // switch with no default, aren't looked for here.
      for (;;) {
        if (is_word("default")) {
          next();
          c.has_default = true;
        } else {
          auto sel = expression();
          if (!sel) return std::unexpected(sel.error());
          c.selectors.push_back(std::move(*sel));
        }
        if (!is(",")) break;
        next();
        // Allows a trailing comma, as in `case 1, 2, {`, where expression() would otherwise fail
        // on the '{'.
        if (is(":") || is("{")) break;
      }
    } else {
      return std::unexpected(error_here("expected 'case' or 'default', found " + describe(peek())));
    }
    // The colon is optional, after `default` as well as after `case`.
    if (is(":")) next();
    auto b = block();
    if (!b) return std::unexpected(b.error());
    c.body = std::move(*b);
    s->cases.push_back(std::move(c));
  }
  next();
  return s;
}

std::expected<StmtPtr, Error> Parser::for_statement() {
  auto s = make(Stmt::Kind::For, next().pos);
  if (auto e = expect("(")) return std::unexpected(*e);
  // Each of the three parts may be missing: `for (;;)` leaves init, value and update unset, but
  // both semicolons must be there.
  if (!is(";")) {
    auto init = simple_statement();
    if (!init) return init;
    s->init = std::move(*init);
  }
  if (auto e = expect(";")) return std::unexpected(*e);
  if (!is(";")) {
    auto c = expression();
    if (!c) return std::unexpected(c.error());
    s->value = std::move(*c);
  }
  if (auto e = expect(";")) return std::unexpected(*e);
  if (!is(")")) {
    auto u = simple_statement();
    if (!u) return u;
    // simple_statement() takes declarations too, which suits init but not update. The error is
    // built from the statement's own place, as the parser has already moved past it.
    if ((*u)->kind == Stmt::Kind::Let || (*u)->kind == Stmt::Kind::Var || (*u)->kind == Stmt::Kind::Const) {
      return std::unexpected(Error{(*u)->pos, "a for loop's update can't declare"});
    }
    s->update = std::move(*u);
  }
  if (auto e = expect(")")) return std::unexpected(*e);
  auto b = block();
  if (!b) return std::unexpected(b.error());
  s->body = std::move(*b);
  return s;
}

std::expected<StmtPtr, Error> Parser::loop_statement() {
  auto s = make(Stmt::Kind::Loop, next().pos);
  // The body is read here and not by block(), since it may end in `continuing`, so this method
  // counts the level itself.
  Depth d(depth_);
  if (auto e = too_deep()) return std::unexpected(*e);
  if (auto e = expect("{")) return std::unexpected(*e);
  while (!is("}")) {
    if (at_end()) return std::unexpected(error_here("a loop isn't closed with '}'"));
    if (is(";")) {
      next();
      continue;
    }
    if (is_word("continuing")) {
      next();
      if (auto e = expect("{")) return std::unexpected(*e);
      while (!is("}")) {
        if (at_end()) return std::unexpected(error_here("a continuing block isn't closed with '}'"));
        if (is(";")) {
          next();
          continue;
        }
        // Both words are looked at before either is eaten, so a plain `break` goes on to
        // statement() whole.
        if (is_word("break") && peek(1).kind == Token::Kind::Ident && peek(1).text == "if") {
          auto b = make(Stmt::Kind::BreakIf, next().pos);
          next();
          auto c = expression();
          if (!c) return std::unexpected(c.error());
          b->value = std::move(*c);
          if (auto e = expect(";")) return std::unexpected(*e);
          // The '}' stays unread: `continue` goes back to the loop test, which then ends the
          // continuing block.
          if (!is("}")) return std::unexpected(error_here("'break if' must end the continuing block"));
          s->continuing.push_back(std::move(b));
          continue;
        }
        auto st = statement();
        if (!st) return st;
        s->continuing.push_back(std::move(*st));
      }
      next();
      // The continuing block's own '}' is eaten by now. The loop's must come next, and the next()
      // after the outer loop eats it.
      if (!is("}")) return std::unexpected(error_here("the continuing block must end the loop"));
      break;
    }
    auto st = statement();
    if (!st) return st;
    s->body.push_back(std::move(*st));
  }
  next();
  return s;
}

}  // namespace corvalith::ziroraraz::wgsl
