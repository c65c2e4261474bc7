// The reader's recursive-descent parser, shared by the files that read declarations,
// statements and expressions.
#pragma once

#include <algorithm>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ziroraraz/gpu/wgsl/wgsl_ast.hpp"
#include "ziroraraz/gpu/wgsl/wgsl_lexer.hpp"
#include "ziroraraz/gpu/wgsl/wgsl_parse.hpp"

namespace corvalith::ziroraraz::wgsl {

// Walks the token list once, from front to back, building the tree as it goes and stopping at the
// first error. i_ is the shared read position: the methods look with peek(), is() and is_word(),
// and move on with next() or expect(). The list must hold at least one token and end with an End
// token, since looks past the end get the last one and at_end() waits for that kind. It's never
// resized, so a reference from peek() outlives a next().
class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

  std::expected<Module, Error> module() {
    Module m;
    while (!at_end()) {
      if (auto e = top_level(m)) return std::unexpected(*e);
    }
    return m;
  }

 private:
  const Token& peek(std::size_t ahead = 0) const {
    return t_[std::min(i_ + ahead, t_.size() - 1)];
  }
  bool at_end() const { return peek().kind == Token::Kind::End; }
  // Matches the whole token, so is(">") is false on ">=".
  bool is(std::string_view punct, std::size_t ahead = 0) const {
    const Token& t = peek(ahead);
    return t.kind == Token::Kind::Punct && t.text == punct;
  }
  bool is_word(std::string_view word) const {
    return peek().kind == Token::Kind::Ident && peek().text == word;
  }
  // Returns a copy, so next().pos and next().text are good after the position moves. Past the end
  // i_ still grows, and the clamp gives the last token again.
  Token next() { return t_[std::min(i_++, t_.size() - 1)]; }
  // Points at the token not yet read, so an error about the current token has to be made before
  // next().
  Error error_here(std::string text) const { return Error{peek().pos, std::move(text)}; }
  std::string describe(const Token& t) const {
    if (t.kind == Token::Kind::End) return "the end of the text";
    return "'" + t.text + "'";
  }
  std::optional<Error> expect(std::string_view punct) {
    if (!is(punct)) return error_here("expected '" + std::string(punct) + "', found " + describe(peek()));
    next();
    return std::nullopt;
  }
  // A '>' that closes a template may come glued to another as ">>" or ">=".
  std::optional<Error> expect_close_angle() {
    if (is(">")) {
      next();
      return std::nullopt;
    }
    // Drops the first '>' in place and leaves i_ alone. In `vec2<vec2<f32>>` the inner type turns
    // ">>" into ">", which the outer type then eats; likewise ">=" leaves the "=" of an
    // assignment.
    Token& t = t_[std::min(i_, t_.size() - 1)];
    if (t.kind == Token::Kind::Punct && t.text.size() > 1 && t.text[0] == '>') {
      t.text.erase(0, 1);
      ++t.pos.col;
      return std::nullopt;
    }
    return error_here("expected '>', found " + describe(peek()));
  }
  std::expected<std::string, Error> name() {
    const Token& t = peek();
    if (t.kind != Token::Kind::Ident) return std::unexpected(error_here("expected a name, found " + describe(t)));
    if (is_keyword(t.text)) return std::unexpected(error_here("'" + t.text + "' is a keyword, not a name"));
    if (t.text.starts_with("__")) return std::unexpected(error_here("names can't start with '__'"));
    if (t.text == "_") return std::unexpected(error_here("'_' isn't a name"));
    return next().text;
  }

  // Counts a level for as long as the calling method runs; the destructor gives it back on error
  // returns too. It must be declared before too_deep() is asked, so that the new level is
  // included.
  struct Depth {
    int& d;
    explicit Depth(int& v) : d(v) { ++d; }
    ~Depth() { --d; }
  };
  std::optional<Error> too_deep() const {
    // Levels aren't brackets: a parenthesis costs two, one in expression() and one in unary(). In
    // `return x;` directly in a function x is at level 4, so 30 parentheses around it reach 64 and
    // pass, and a 31st is refused.
    if (depth_ > kMaxNesting) return error_here("the text nests deeper than " + std::to_string(kMaxNesting) + " levels");
    return std::nullopt;
  }

  std::optional<Error> attributes(bool function) {
    while (is("@")) {
      const Pos at = peek().pos;
      next();
      if (peek().kind != Token::Kind::Ident) return error_here("expected an attribute name");
      const std::string a = next().text;
      // @must_use is read and dropped, with nothing kept in the tree. The error points at the '@',
      // which has been eaten by now.
      if (!(function && a == "must_use")) return Error{at, "the attribute @" + a + " isn't taken in a shader effect"};
    }
    return std::nullopt;
  }

  std::optional<Error> top_level(Module& m);
  std::expected<ConstDecl, Error> const_decl();
  std::optional<Error> function(Module& m);
  std::expected<TypeSyntax, Error> type();
  std::optional<Error> template_args(TypeSyntax& t);

  std::expected<Block, Error> block();
  StmtPtr make(Stmt::Kind kind, Pos pos);
  std::expected<StmtPtr, Error> statement();
  std::expected<StmtPtr, Error> simple_statement();
  std::expected<StmtPtr, Error> if_statement();
  std::expected<StmtPtr, Error> switch_statement();
  std::expected<StmtPtr, Error> for_statement();
  std::expected<StmtPtr, Error> loop_statement();

  ExprPtr binary(std::string op, Pos pos, ExprPtr a, ExprPtr b);
  std::expected<ExprPtr, Error> expression();
  std::expected<ExprPtr, Error> shift_free_expression();
  std::expected<ExprPtr, Error> relational_from(ExprPtr first);
  std::expected<ExprPtr, Error> shift_from(ExprPtr first);
  std::expected<ExprPtr, Error> additive_from(ExprPtr first);
  std::expected<ExprPtr, Error> multiplicative_from(ExprPtr first);
  std::expected<ExprPtr, Error> unary();
  std::expected<ExprPtr, Error> postfix();
  std::expected<ExprPtr, Error> primary();


  std::vector<Token> t_;
  std::size_t i_ = 0;
  int depth_ = 0;
};

}  // namespace corvalith::ziroraraz::wgsl
