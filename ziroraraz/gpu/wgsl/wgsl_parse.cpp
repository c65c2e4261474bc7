/*
 * Reads the module-level part of a shader effect: aliases, constants, function signatures and the
 * types they name. parse_wgsl() lexes the text, hands the tokens to a one-use Parser and returns
 * the whole Module or the first error met. top_level() picks a reader by the next word, and a
 * declaration joins the Module once it has been read to its end. Constant values and function
 * bodies go on to the expression and statement readers, which move the same token position.
 */
#include "ziroraraz/gpu/wgsl/wgsl_parse.hpp"

#include "ziroraraz/gpu/wgsl/wgsl_parser.hpp"

namespace corvalith::ziroraraz::wgsl {

std::optional<Error> Parser::top_level(Module& m) {
  // A stray ';' between declarations is eaten and adds nothing to the module.
  if (is(";")) {
    next();
    return std::nullopt;
  }
  if (auto e = attributes(true)) return e;
  const Token& t = peek();
  if (t.kind != Token::Kind::Ident) return error_here("expected a function, constant or alias, found " + describe(t));
  // The keyword isn't eaten yet: function() and const_decl() take it themselves and use its place
  // as the declaration's.
  if (t.text == "fn") return function(m);
  if (t.text == "const") {
    auto d = const_decl();
    if (!d) return d.error();
    m.consts.push_back(std::move(*d));
    return std::nullopt;
  }
  if (t.text == "alias") {
    Alias a;
    a.pos = next().pos;
    auto n = name();
    if (!n) return n.error();
    a.name = *n;
    if (auto e = expect("=")) return e;
    auto ty = type();
    if (!ty) return ty.error();
    a.type = std::move(*ty);
    if (auto e = expect(";")) return e;
    m.aliases.push_back(std::move(a));
    return std::nullopt;
  }
  // These words do start declarations in WGSL, so they're refused by name instead of with the
  // general error below.
  if (t.text == "struct") return error_here("structures aren't taken in a shader effect");
  if (t.text == "var") return error_here("module-scope variables aren't taken in a shader effect");
  if (t.text == "override") return error_here("override constants aren't taken in a shader effect");
  if (t.text == "const_assert") return error_here("const_assert isn't taken in a shader effect");
  if (t.text == "enable" || t.text == "requires" || t.text == "diagnostic") {
    return error_here("directives aren't taken in a shader effect");
  }
  return error_here("expected a function, constant or alias, found " + describe(t));
}

std::expected<ConstDecl, Error> Parser::const_decl() {
  ConstDecl d;
  d.pos = next().pos;
  auto n = name();
  if (!n) return std::unexpected(n.error());
  d.name = *n;
  // The type may be left out, the value may not: `const n = 4;` leaves d.type unset.
  if (is(":")) {
    next();
    auto ty = type();
    if (!ty) return std::unexpected(ty.error());
    d.type = std::move(*ty);
  }
  if (auto e = expect("=")) return std::unexpected(*e);
  auto v = expression();
  if (!v) return std::unexpected(v.error());
  d.value = std::move(*v);
  if (auto e = expect(";")) return std::unexpected(*e);
  return d;
}

std::optional<Error> Parser::function(Module& m) {
  Function f;
  f.pos = next().pos;
  auto n = name();
  if (!n) return n.error();
  f.name = *n;
  if (auto e = expect("(")) return e;
  while (!is(")")) {
    if (is("@")) return error_here("parameter attributes aren't taken in a shader effect");
    Param p;
    p.pos = peek().pos;
    auto pn = name();
    if (!pn) return pn.error();
    p.name = *pn;
    if (auto e = expect(":")) return e;
    auto ty = type();
    if (!ty) return ty.error();
    p.type = std::move(*ty);
    f.params.push_back(std::move(p));
    // After a comma the loop tests for ')' again, so `(a: f32,)` is taken. Without one the loop
    // ends, and `(a: f32 b: f32)` fails at expect(")").
    if (!is(",")) break;
    next();
  }
  if (auto e = expect(")")) return e;
  if (is("->")) {
    next();
    if (is("@")) return error_here("return attributes aren't taken in a shader effect");
    auto ty = type();
    if (!ty) return ty.error();
    f.result = std::move(*ty);
  }
  auto body = block();
  if (!body) return body.error();
  f.body = std::move(*body);
  m.functions.push_back(std::move(f));
  return std::nullopt;
}

// Recurses through template_args(): `array<vec2<f32>, 4>` becomes `array` with the one argument
// `vec2<f32>` and the count 4. The name may be any identifier; whether such a type exists isn't
// checked here.
std::expected<TypeSyntax, Error> Parser::type() {
  Depth d(depth_);
  if (auto e = too_deep()) return std::unexpected(*e);
  TypeSyntax t;
  t.pos = peek().pos;
  if (peek().kind != Token::Kind::Ident) return std::unexpected(error_here("expected a type, found " + describe(peek())));
  t.name = next().text;
  if (is("<")) {
    next();
    if (auto e = template_args(t)) return std::unexpected(*e);
  }
  return t;
}

// After '<': types, and for array a count, up to the closing '>'.
std::optional<Error> Parser::template_args(TypeSyntax& t) {
  auto ty = type();
  if (!ty) return ty.error();
  t.args.push_back(std::move(*ty));
  // For array, what follows the comma is an expression, not a type. Other names take a list of
  // types of any length here.
  if (t.name == "array" && is(",")) {
    next();
    auto count = shift_free_expression();
    if (!count) return count.error();
    t.count = std::shared_ptr<Expr>(std::move(*count));
  } else {
    while (is(",")) {
      next();
      auto more = type();
      if (!more) return more.error();
      t.args.push_back(std::move(*more));
    }
  }
  return expect_close_angle();
}

std::expected<Module, Error> parse_wgsl(std::string_view text) {
  auto tokens = lex_wgsl(text);
  if (!tokens) return std::unexpected(tokens.error());
  return Parser(std::move(*tokens)).module();
}

}  // namespace corvalith::ziroraraz::wgsl
