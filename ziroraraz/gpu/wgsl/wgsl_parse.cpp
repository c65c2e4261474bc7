#include "ziroraraz/gpu/wgsl/wgsl_parse.hpp"

#include <array>
#include <cctype>
#include <utility>

namespace corvalith::ziroraraz::wgsl {

namespace {

struct Token {
  enum class Kind : std::uint8_t { Ident, Int, Float, Punct, End };
  Kind kind = Kind::End;
  std::string text;
  Pos pos;
};

// Longest first, so "<<=" wins over "<<" and "<".
constexpr std::array<std::string_view, 36> kPuncts = {
    "<<=", ">>=", "->", "&&", "||", "==", "!=", "<=", ">=", "<<", ">>", "++", "--", "+=", "-=", "*=",
    "/=",  "%=",  "&=", "|=", "^=", "&",  "|",  "^",  "~",  "!",  "<",  ">",  "=",  "+",  "-",  "*",
    "/",   "%",   "@",  "."};
constexpr std::string_view kSingles = "()[]{},;:";

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  std::expected<std::vector<Token>, Error> run() {
    std::vector<Token> out;
    for (;;) {
      if (auto e = skip_space()) return std::unexpected(*e);
      Token t;
      t.pos = pos_;
      if (at_ >= text_.size()) {
        out.push_back(std::move(t));
        return out;
      }
      const char ch = text_[at_];
      if (static_cast<unsigned char>(ch) >= 0x80) {
        return std::unexpected(Error{pos_, "only ASCII letters, digits and '_' make names here"});
      }
      if (std::isalpha(static_cast<unsigned char>(ch)) || ch == '_') {
        t.kind = Token::Kind::Ident;
        while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_')) {
          t.text.push_back(take());
        }
      } else if (std::isdigit(static_cast<unsigned char>(ch)) ||
                 (ch == '.' && at_ + 1 < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_ + 1])))) {
        if (auto e = number(t)) return std::unexpected(*e);
      } else if (kSingles.find(ch) != std::string_view::npos) {
        t.kind = Token::Kind::Punct;
        t.text.push_back(take());
      } else {
        bool found = false;
        for (std::string_view p : kPuncts) {
          if (text_.substr(at_, p.size()) == p) {
            t.kind = Token::Kind::Punct;
            t.text = std::string(p);
            for (std::size_t i = 0; i < p.size(); ++i) take();
            found = true;
            break;
          }
        }
        if (!found) return std::unexpected(Error{pos_, std::string("unexpected character '") + ch + "'"});
      }
      out.push_back(std::move(t));
    }
  }

 private:
  char take() {
    const char ch = text_[at_++];
    if (ch == '\n') {
      ++pos_.line;
      pos_.col = 1;
    } else {
      ++pos_.col;
    }
    return ch;
  }

  std::optional<Error> skip_space() {
    while (at_ < text_.size()) {
      const char ch = text_[at_];
      if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f') {
        take();
      } else if (text_.substr(at_, 2) == "//") {
        while (at_ < text_.size() && text_[at_] != '\n') take();
      } else if (text_.substr(at_, 2) == "/*") {
        const Pos start = pos_;
        int depth = 0;
        do {
          if (at_ >= text_.size()) return Error{start, "a block comment isn't closed"};
          if (text_.substr(at_, 2) == "/*") {
            ++depth;
            take(), take();
          } else if (text_.substr(at_, 2) == "*/") {
            --depth;
            take(), take();
          } else {
            take();
          }
        } while (depth > 0);
      } else {
        break;
      }
    }
    return std::nullopt;
  }

  std::optional<Error> number(Token& t) {
    auto digit = [&](std::size_t i) {
      return i < text_.size() && std::isdigit(static_cast<unsigned char>(text_[i]));
    };
    const Pos start = pos_;
    if (text_.substr(at_, 2) == "0x" || text_.substr(at_, 2) == "0X") {
      t.text.push_back(take()), t.text.push_back(take());
      while (at_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[at_]))) t.text.push_back(take());
      if (t.text.size() == 2) return Error{start, "a hexadecimal number needs digits"};
      if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'p' || text_[at_] == 'P')) {
        return Error{start, "hexadecimal floating-point numbers aren't taken here"};
      }
      t.kind = Token::Kind::Int;
      if (at_ < text_.size() && (text_[at_] == 'i' || text_[at_] == 'u')) t.text.push_back(take());
      return std::nullopt;
    }
    bool is_float = false;
    while (digit(at_)) t.text.push_back(take());
    if (at_ < text_.size() && text_[at_] == '.') {
      is_float = true;
      t.text.push_back(take());
      while (digit(at_)) t.text.push_back(take());
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      const std::size_t sign = at_ + 1 < text_.size() && (text_[at_ + 1] == '+' || text_[at_ + 1] == '-') ? 1 : 0;
      if (digit(at_ + 1 + sign)) {
        is_float = true;
        t.text.push_back(take());
        if (sign) t.text.push_back(take());
        while (digit(at_)) t.text.push_back(take());
      }
    }
    if (at_ < text_.size() && text_[at_] == 'h') return Error{start, "16-bit floats (the 'h' suffix) aren't taken here"};
    if (at_ < text_.size() && text_[at_] == 'f') {
      is_float = true;
      t.text.push_back(take());
    } else if (!is_float && at_ < text_.size() && (text_[at_] == 'i' || text_[at_] == 'u')) {
      t.text.push_back(take());
    }
    if (!is_float && t.text.size() > 1 && t.text[0] == '0' && std::isdigit(static_cast<unsigned char>(t.text[1]))) {
      return Error{start, "a decimal number can't start with 0"};
    }
    if (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_')) {
      return Error{pos_, "a number runs into a name"};
    }
    t.kind = is_float ? Token::Kind::Float : Token::Kind::Int;
    return std::nullopt;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  Pos pos_;
};

bool is_keyword(std::string_view s) {
  static constexpr std::array<std::string_view, 26> kWords = {
      "alias", "break",   "case",   "const", "const_assert", "continue", "continuing", "default", "diagnostic",
      "discard", "else",  "enable", "false", "fn",           "for",      "if",         "let",     "loop",
      "override", "requires", "return", "struct", "switch", "true",      "var",        "while"};
  for (auto w : kWords) {
    if (w == s) return true;
  }
  return false;
}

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
  bool is(std::string_view punct, std::size_t ahead = 0) const {
    const Token& t = peek(ahead);
    return t.kind == Token::Kind::Punct && t.text == punct;
  }
  bool is_word(std::string_view word) const {
    return peek().kind == Token::Kind::Ident && peek().text == word;
  }
  Token next() { return t_[std::min(i_++, t_.size() - 1)]; }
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

  struct Depth {
    int& d;
    explicit Depth(int& v) : d(v) { ++d; }
    ~Depth() { --d; }
  };
  std::optional<Error> too_deep() const {
    if (depth_ > kMaxNesting) return error_here("the text nests deeper than " + std::to_string(kMaxNesting) + " levels");
    return std::nullopt;
  }

  std::optional<Error> attributes(bool function) {
    while (is("@")) {
      const Pos at = peek().pos;
      next();
      if (peek().kind != Token::Kind::Ident) return error_here("expected an attribute name");
      const std::string a = next().text;
      if (!(function && a == "must_use")) return Error{at, "the attribute @" + a + " isn't taken in a shader effect"};
    }
    return std::nullopt;
  }

  std::optional<Error> top_level(Module& m) {
    if (is(";")) {
      next();
      return std::nullopt;
    }
    if (auto e = attributes(true)) return e;
    const Token& t = peek();
    if (t.kind != Token::Kind::Ident) return error_here("expected a function, constant or alias, found " + describe(t));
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
    if (t.text == "struct") return error_here("structures aren't taken in a shader effect");
    if (t.text == "var") return error_here("module-scope variables aren't taken in a shader effect");
    if (t.text == "override") return error_here("override constants aren't taken in a shader effect");
    if (t.text == "const_assert") return error_here("const_assert isn't taken in a shader effect");
    if (t.text == "enable" || t.text == "requires" || t.text == "diagnostic") {
      return error_here("directives aren't taken in a shader effect");
    }
    return error_here("expected a function, constant or alias, found " + describe(t));
  }

  std::expected<ConstDecl, Error> const_decl() {
    ConstDecl d;
    d.pos = next().pos;
    auto n = name();
    if (!n) return std::unexpected(n.error());
    d.name = *n;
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

  std::optional<Error> function(Module& m) {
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

  std::expected<TypeSyntax, Error> type() {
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
  std::optional<Error> template_args(TypeSyntax& t) {
    auto ty = type();
    if (!ty) return ty.error();
    t.args.push_back(std::move(*ty));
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

  std::expected<Block, Error> block() {
    Depth d(depth_);
    if (auto e = too_deep()) return std::unexpected(*e);
    if (auto e = expect("{")) return std::unexpected(*e);
    Block b;
    while (!is("}")) {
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

  StmtPtr make(Stmt::Kind kind, Pos pos) {
    auto s = std::make_unique<Stmt>();
    s->kind = kind;
    s->pos = pos;
    return s;
  }

  std::expected<StmtPtr, Error> statement() {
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
  std::expected<StmtPtr, Error> simple_statement() {
    const Token& t = peek();
    const Pos pos = t.pos;
    if (t.kind == Token::Kind::Ident && (t.text == "let" || t.text == "var" || t.text == "const")) {
      const std::string word = next().text;
      auto s = make(word == "let" ? Stmt::Kind::Let : word == "var" ? Stmt::Kind::Var : Stmt::Kind::Const, pos);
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
    if (t.kind == Token::Kind::Ident && t.text == "_" && is("=", 1)) {
      next(), next();
      auto s = make(Stmt::Kind::Phony, pos);
      auto v = expression();
      if (!v) return std::unexpected(v.error());
      s->value = std::move(*v);
      return s;
    }
    auto lhs = unary();
    if (!lhs) return std::unexpected(lhs.error());
    if ((*lhs)->kind == Expr::Kind::Call && !is("=") ) {
      auto s = make(Stmt::Kind::Call, pos);
      s->value = std::move(*lhs);
      return s;
    }
    if (is("++") || is("--")) {
      auto s = make(is("++") ? Stmt::Kind::Increment : Stmt::Kind::Decrement, pos);
      next();
      s->target = std::move(*lhs);
      return s;
    }
    static constexpr std::array<std::string_view, 11> kAssign = {"=",  "+=", "-=", "*=",  "/=", "%=",
                                                                 "&=", "|=", "^=", "<<=", ">>="};
    for (auto op : kAssign) {
      if (is(op)) {
        auto s = make(Stmt::Kind::Assign, pos);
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

  std::expected<StmtPtr, Error> if_statement() {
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
        s->otherwise.push_back(std::move(*nested));
      } else {
        auto e = block();
        if (!e) return std::unexpected(e.error());
        s->otherwise = std::move(*e);
      }
    }
    return s;
  }

  std::expected<StmtPtr, Error> switch_statement() {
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
          if (is(":") || is("{")) break;
        }
      } else {
        return std::unexpected(error_here("expected 'case' or 'default', found " + describe(peek())));
      }
      if (is(":")) next();
      auto b = block();
      if (!b) return std::unexpected(b.error());
      c.body = std::move(*b);
      s->cases.push_back(std::move(c));
    }
    next();
    return s;
  }

  std::expected<StmtPtr, Error> for_statement() {
    auto s = make(Stmt::Kind::For, next().pos);
    if (auto e = expect("(")) return std::unexpected(*e);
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

  std::expected<StmtPtr, Error> loop_statement() {
    auto s = make(Stmt::Kind::Loop, next().pos);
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
          if (is_word("break") && peek(1).kind == Token::Kind::Ident && peek(1).text == "if") {
            auto b = make(Stmt::Kind::BreakIf, next().pos);
            next();
            auto c = expression();
            if (!c) return std::unexpected(c.error());
            b->value = std::move(*c);
            if (auto e = expect(";")) return std::unexpected(*e);
            if (!is("}")) return std::unexpected(error_here("'break if' must end the continuing block"));
            s->continuing.push_back(std::move(b));
            continue;
          }
          auto st = statement();
          if (!st) return st;
          s->continuing.push_back(std::move(*st));
        }
        next();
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

  // Expressions, with WGSL's rules on which operators may meet without parentheses.
  ExprPtr binary(std::string op, Pos pos, ExprPtr a, ExprPtr b) {
    auto e = std::make_unique<Expr>();
    e->kind = Expr::Kind::Binary;
    e->pos = pos;
    e->text = std::move(op);
    e->args.push_back(std::move(a));
    e->args.push_back(std::move(b));
    return e;
  }

  std::expected<ExprPtr, Error> expression() {
    Depth d(depth_);
    if (auto e = too_deep()) return std::unexpected(*e);
    auto first = unary();
    if (!first) return first;
    if (is("&") || is("|") || is("^")) {
      const std::string op = peek().text;
      ExprPtr acc = std::move(*first);
      while (is(op)) {
        const Pos pos = next().pos;
        auto rhs = unary();
        if (!rhs) return rhs;
        acc = binary(op, pos, std::move(acc), std::move(*rhs));
      }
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
  std::expected<ExprPtr, Error> shift_free_expression() {
    auto first = unary();
    if (!first) return first;
    return additive_from(std::move(*first));
  }

  std::expected<ExprPtr, Error> relational_from(ExprPtr first) {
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
        for (std::string_view again : {"<", ">", "<=", ">=", "==", "!="}) {
          if (is(again)) return std::unexpected(error_here("comparisons can't be chained"));
        }
        return binary(o, pos, std::move(*lhs), std::move(*rhs));
      }
    }
    return lhs;
  }

  std::expected<ExprPtr, Error> shift_from(ExprPtr first) {
    if (is("<<") || is(">>")) {
      const Pos pos = peek().pos;
      const std::string op = next().text;
      auto rhs = unary();
      if (!rhs) return rhs;
      if (is("<<") || is(">>") || is("+") || is("-") || is("*") || is("/") || is("%")) {
        return std::unexpected(error_here("a shift's operands need parentheses"));
      }
      return binary(op, pos, std::move(first), std::move(*rhs));
    }
    return additive_from(std::move(first));
  }

  std::expected<ExprPtr, Error> additive_from(ExprPtr first) {
    auto lhs = multiplicative_from(std::move(first));
    if (!lhs) return lhs;
    ExprPtr acc = std::move(*lhs);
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

  std::expected<ExprPtr, Error> multiplicative_from(ExprPtr first) {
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

  std::expected<ExprPtr, Error> unary() {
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
    if (is("&") || is("*") || is("&&")) return std::unexpected(error_here("pointers aren't taken in a shader effect"));
    return postfix();
  }

  std::expected<ExprPtr, Error> postfix() {
    auto base = primary();
    if (!base) return base;
    ExprPtr e = std::move(*base);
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

  std::expected<ExprPtr, Error> primary() {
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
    if (generator && is("<", 1)) {
      auto ty = type();
      if (!ty) return std::unexpected(ty.error());
      e->type = std::move(*ty);
      e->text = word;
      if (!is("(")) return std::unexpected(error_here("expected '(' after the type " + word));
    } else {
      e->text = next().text;
    }
    if (is("(")) {
      next();
      e->kind = Expr::Kind::Call;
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

  std::vector<Token> t_;
  std::size_t i_ = 0;
  int depth_ = 0;
};

}  // namespace

std::expected<Module, Error> parse_wgsl(std::string_view text) {
  auto tokens = Lexer(text).run();
  if (!tokens) return std::unexpected(tokens.error());
  return Parser(std::move(*tokens)).module();
}

}  // namespace corvalith::ziroraraz::wgsl
